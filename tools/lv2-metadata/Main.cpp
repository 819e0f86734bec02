// Rewrites the LV2 description in a built Velorn.lv2 bundle, after JUCE's
// helper has generated it, so hosts show switches, the module order and the
// settings as they are (see Lv2Metadata.h).

#include "Lv2Metadata.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: velorn-lv2-metadata BUNDLE_FOLDER\n";
        return 2;
    }

    const std::string path = std::string (argv[1]) + "/dsp.ttl";
    std::ifstream in (path, std::ios::binary);

    if (! in)
    {
        std::cerr << "velorn-lv2-metadata: cannot read " << path << "\n";
        return 1;
    }

    std::stringstream text;
    text << in.rdbuf();
    const auto result = velorn::rewriteLv2Description (text.str());

    if (! result.error.empty())
    {
        std::cerr << "velorn-lv2-metadata: " << path << ": " << result.error << "\n";
        return 1;
    }

    // Written beside the original and renamed over it: a failed write never
    // leaves a half description in the bundle.
    const auto temporary = path + ".tmp";
    {
        std::ofstream out (temporary, std::ios::binary | std::ios::trunc);
        out << result.ttl;

        if (! out.flush())
        {
            std::cerr << "velorn-lv2-metadata: cannot write " << temporary << "\n";
            return 1;
        }
    }

    if (std::rename (temporary.c_str(), path.c_str()) != 0)
    {
        std::cerr << "velorn-lv2-metadata: cannot replace " << path << "\n";
        return 1;
    }

    return 0;
}
