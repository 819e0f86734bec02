// How a preset, a saved state or a settings file is replaced when the path
// the user gave is not a plain file: a link is followed to the file it leads
// to, which is replaced while the link stays, and a replaced file keeps its
// permissions; what may not be replaced is refused untouched.

#include "core/CheckedFileStream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

using namespace velorn;

namespace
{
    class FileReplace : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (home().createDirectory().wasOk());
            ASSERT_TRUE (elsewhere().createDirectory().wasOk());
        }

        void TearDown() override { folder.getFile().deleteRecursively(); }

        /** Where the user's settings and presets live, and a folder such as
            a dotfile manager's, whose files are linked into it. */
        juce::File home() const { return folder.getFile().getChildFile ("home"); }
        juce::File elsewhere() const { return folder.getFile().getChildFile ("dotfiles"); }

        static bool link (const juce::String& target, const juce::File& at)
        {
            return ::symlink (target.toRawUTF8(), at.getFullPathName().toRawUTF8()) == 0;
        }

        /** The temporary files (hidden, beside the file replaced) left in
            either folder. */
        int temporaryFilesLeft() const
        {
            int left = 0;

            for (const auto& f : { home(), elsewhere() })
                for (const auto& child : f.findChildFiles (juce::File::findFilesAndDirectories, false))
                    left += child.getFileName().startsWithChar ('.') ? 1 : 0;

            return left;
        }

        static juce::Result replaceWith (const juce::File& file, const char* text)
        {
            return replaceFileChecked (file, [text] (juce::OutputStream& out) { out.writeText (text, false, false, nullptr); });
        }

        juce::TemporaryFile folder { "velorn-replace" };
    };

    juce::String linkTarget (const juce::File& link)
    {
        char target[4096] {};
        const auto length = ::readlink (link.getFullPathName().toRawUTF8(), target, sizeof (target) - 1);
        return length < 0 ? juce::String() : juce::String::fromUTF8 (target, (int) length);
    }
}

TEST_F (FileReplace, ThroughALinkTheFileItLeadsToIsReplacedAndTheLinkStays)
{
    // Replacing the link put a new file in its place: the file kept elsewhere
    // (in a dotfile manager's folder) no longer took the changes, and the
    // user never heard.
    struct Case
    {
        const char* name;
        juce::String linkTo;   // from the link's own folder, or absolute
        const char* endsAt;    // the file it leads to, in the other folder
        bool endExists;
    };

    const std::vector<Case> cases {
        { "relative", "../dotfiles/relative.xml", "relative.xml", true },
        { "absolute", elsewhere().getChildFile ("absolute.xml").getFullPathName(), "absolute.xml", true },
        { "chain", "chain-2", "chain-end.xml", true },   // home/chain -> home/chain-2 -> dotfiles/chain-end.xml
        { "dangling", "../dotfiles/not-yet.xml", "not-yet.xml", false },
        { "plain", {}, "plain.xml", true },   // no link: the file as it is
        // A link in a folder reached through a link (the config folder
        // itself linked in): its target is taken from the folder's real
        // place, deeper than the link to it, as the system takes it.
        { "config/linked-folder.xml", "../../../dotfiles/linked-folder.xml", "linked-folder.xml", true },
    };

    ASSERT_TRUE (link ("../dotfiles/chain-end.xml", home().getChildFile ("chain-2")));
    const auto realConfig = folder.getFile().getChildFile ("machine/user/config");
    ASSERT_TRUE (realConfig.createDirectory().wasOk());
    ASSERT_TRUE (link ("../machine/user/config", home().getChildFile ("config")));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto end = elsewhere().getChildFile (c.endsAt);
        const auto isLink = c.linkTo.isNotEmpty();
        const auto path = isLink ? home().getChildFile (c.name) : end;

        if (c.endExists)
        {
            ASSERT_TRUE (end.replaceWithText ("before"));
            ASSERT_EQ (::chmod (end.getFullPathName().toRawUTF8(), 0600), 0);
        }

        if (isLink)
        {
            ASSERT_TRUE (link (c.linkTo, path));
        }

        const auto replaced = replaceWith (path, "after");
        ASSERT_TRUE (replaced.wasOk()) << replaced.getErrorMessage();

        EXPECT_EQ (path.isSymbolicLink(), isLink);
        EXPECT_EQ (linkTarget (path), c.linkTo);
        EXPECT_EQ (end.loadFileAsString(), juce::String ("after"));
        EXPECT_EQ (path.loadFileAsString(), juce::String ("after"));

        struct stat info {};
        ASSERT_EQ (::lstat (end.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_TRUE (S_ISREG (info.st_mode));

        if (c.endExists)
        {
            EXPECT_EQ (info.st_mode & 07777, 0600u) << "no one who could not read it before can read it now";
        }
    }

    EXPECT_EQ (temporaryFilesLeft(), 0);
}

TEST_F (FileReplace, WhatMayNotBeReplacedIsRefusedWithItsReasonAndLeftAsItWas)
{
    const auto locked = elsewhere().getChildFile ("locked.xml");
    ASSERT_TRUE (locked.replaceWithText ("before"));
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0444), 0);

    const auto pipe = elsewhere().getChildFile ("pipe");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);

    ASSERT_TRUE (link ("../dotfiles/locked.xml", home().getChildFile ("linked-locked.xml")));
    ASSERT_TRUE (link ("../dotfiles/pipe", home().getChildFile ("linked-pipe")));
    ASSERT_TRUE (link ("loop-b", home().getChildFile ("loop-a")));
    ASSERT_TRUE (link ("loop-a", home().getChildFile ("loop-b")));

    struct Case
    {
        juce::File path;
        juce::String reason;
    };

    // A read-only file stays so even for root, who could write it: the
    // tests may run as root, as CI does in a container.
    const std::vector<Case> cases {
        { locked, "it is read-only" },
        { home().getChildFile ("linked-locked.xml"), "it is read-only" },
        { pipe, "it is a pipe or a device, not a file" },   // written into, it would wait for a reader for good
        { home().getChildFile ("linked-pipe"), "it is a pipe or a device, not a file" },
        { elsewhere(), "it is a folder" },
        { home().getChildFile ("loop-a"), std::strerror (ELOOP) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path.getFullPathName());
        const auto refused = replaceWith (c.path, "after");
        EXPECT_TRUE (refused.failed());
        EXPECT_EQ (refused.getErrorMessage(), c.reason);
    }

    EXPECT_EQ (locked.loadFileAsString(), juce::String ("before"));

    struct stat info {};
    ASSERT_EQ (::lstat (pipe.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE (S_ISFIFO (info.st_mode));

    for (const auto* name : { "linked-locked.xml", "linked-pipe", "loop-a", "loop-b" })
        EXPECT_TRUE (home().getChildFile (name).isSymbolicLink()) << name;

    EXPECT_EQ (temporaryFilesLeft(), 0);
}
