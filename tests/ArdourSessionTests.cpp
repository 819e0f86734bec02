// Velorn in a real Ardour session, driven headlessly by ardour7-lua on the
// dummy audio backend: the LV2 on one track and the VST3 on another, a few
// settings made through Ardour's controls, a test signal recorded in (Ardour
// cannot import from Lua, so it records silence whose files then receive the
// signal), the session saved, closed and loaded again, and each track
// exported alone. Each export must equal Velorn's own processing of the
// signal with those settings, every setting must survive the reload, and an
// automated output gain must be followed.

#include "EmptyHomeFolder.h"
#include "TestSignals.h"
#include "core/ParameterIds.h"
#include "core/PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
    namespace fs = std::filesystem;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 1024;
    constexpr int warmUpSamples = 2 * 48000;            ///< silence the plug-ins run before an export
    constexpr int recordMicroseconds = 3'500'000;
    constexpr float exportTolerance = 1.0e-4f;
    constexpr double automationToleranceDb = 0.09;
    constexpr int automationRamp = 4800;
    constexpr int exportDeclick = 1024;   ///< Ardour fades the last samples of an export range out
    constexpr int ardourTimeoutSeconds = 240;
    constexpr int maxArdourTries = 3;
    const char* const exportPresetId = "6b1f0c3e-2f7a-4d7e-9a51-8c0e5d1f7a10";

    /** The settings the test makes, in plain units. */
    const std::map<std::string, float> settings {
        { "gateOn", 1.0f }, { "gateThreshold", -32.0f }, { "gateRange", -40.0f },
        { "filtersOn", 1.0f }, { "highPassOn", 1.0f }, { "highPass", 120.0f },
        { "eqOn", 1.0f }, { "lowMidOn", 1.0f }, { "lowMidFreq", 400.0f }, { "lowMidGain", -4.0f },
        { "compressorOn", 1.0f }, { "compThreshold", -26.0f }, { "compRatio", 3.0f },
        { "moduleOrder", 14.0f }, { "outputGain", -2.0f },
    };

    std::string readText (const fs::path& path)
    {
        std::ifstream in (path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    /** The "VELORN key ..." lines a script printed, by key. */
    std::multimap<std::string, std::string> reports (const std::string& log)
    {
        std::multimap<std::string, std::string> found;
        std::istringstream lines (log);

        for (std::string line; std::getline (lines, line);)
            if (line.rfind ("VELORN ", 0) == 0)
            {
                const auto rest = line.substr (7);
                const auto space = rest.find (' ');
                found.emplace (rest.substr (0, space), space == std::string::npos ? "" : rest.substr (space + 1));
            }

        return found;
    }

    /** The plug-in's parameters, in the order the VST3 offers them to hosts. */
    struct Parameters
    {
        VelornAudioProcessor processor;

        int indexOf (const std::string& id)
        {
            auto& all = processor.getParameters();

            for (int i = 0; i < all.size(); ++i)
                if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (all[i]); withId != nullptr && withId->paramID == juce::String (id))
                    return i;

            return -1;
        }

        float normalised (const std::string& id, float plain)
        {
            return processor.parameters.getParameter (id)->convertTo0to1 (plain);
        }
    };

    /** The test signal: silence, then a tone under noise bursts on the left,
        with gaps for the gate, and a quieter, faster pattern on the right. */
    std::array<std::vector<float>, 2> testSignal (int numSamples)
    {
        std::array<std::vector<float>, 2> channels;
        const auto silence = (int) (0.5 * sampleRate);

        for (int c = 0; c < 2; ++c)
        {
            const auto tone = velorn::test::sine (numSamples, c == 0 ? 220.0 : 1000.0, sampleRate, c == 0 ? 0.25f : 0.12f);
            const auto bursts = velorn::test::noise (numSamples, c == 0 ? 0.3f : 0.15f, 7u + (std::uint32_t) c);
            const auto period = (int) ((c == 0 ? 0.4 : 0.25) * sampleRate);
            channels[(size_t) c].assign ((size_t) numSamples, 0.0f);

            for (int i = silence; i < numSamples; ++i)
                if ((i - silence) % period < period / 2)
                    channels[(size_t) c][(size_t) i] = tone[(size_t) i] + bursts[(size_t) i];
        }

        return channels;
    }

    /** Overwrites the samples of a float WAV that Ardour recorded, keeping its header. */
    bool replaceRecordedSamples (const fs::path& file, const std::vector<float>& samples)
    {
        const auto bytes = samples.size() * sizeof (float);
        const auto size = fs::file_size (file);

        if (size < bytes)
            return false;

        std::fstream out (file, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp ((std::streamoff) (size - bytes));
        out.write (reinterpret_cast<const char*> (samples.data()), (std::streamsize) bytes);
        return (bool) out;
    }

    juce::AudioBuffer<float> readWav (const fs::path& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (juce::File (file.string())), true));

        if (reader == nullptr)
            return {};

        juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        return buffer;
    }

    /** Velorn's own processing of the signal with the settings, after the
        same silence the plug-ins in Ardour ran before the export. */
    juce::AudioBuffer<float> reference (const std::array<std::vector<float>, 2>& signal)
    {
        VelornAudioProcessor processor;
        processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        for (const auto& [id, plain] : settings)
        {
            auto* parameter = processor.parameters.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        }

        const auto length = (int) signal[0].size();
        juce::AudioBuffer<float> all (2, warmUpSamples + length);
        all.clear();

        for (int c = 0; c < 2; ++c)
            all.copyFrom (c, warmUpSamples, signal[(size_t) c].data(), length);

        juce::MidiBuffer midi;

        for (int start = 0; start < all.getNumSamples(); start += blockSize)
        {
            const auto n = juce::jmin (blockSize, all.getNumSamples() - start);
            juce::AudioBuffer<float> block (all.getArrayOfWritePointers(), 2, start, n);
            processor.processBlock (block, midi);
        }

        juce::AudioBuffer<float> result (2, length);

        for (int c = 0; c < 2; ++c)
            result.copyFrom (c, 0, all, c, warmUpSamples, length);

        return result;
    }

    void writeWav (const fs::path& file, const juce::AudioBuffer<float>& buffer)
    {
        juce::WavAudioFormat wav;
        fs::remove (file);
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (juce::File (file.string())),
                                                                              sampleRate, 2, 32, {}, 0));

        if (writer != nullptr)
            writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }

    float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int length)
    {
        auto largest = 0.0f;

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                largest = juce::jmax (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));

        return largest;
    }

    double rmsDb (const juce::AudioBuffer<float>& buffer, int start, int length)
    {
        double sum = 0.0;

        for (int c = 0; c < 2; ++c)
            for (int i = start; i < start + length; ++i)
                sum += (double) buffer.getSample (c, i) * buffer.getSample (c, i);

        return 10.0 * std::log10 (sum / (2.0 * length) + 1.0e-30);
    }

    /** Runs a script in ardour7-lua with the test's home folder and the built
        LV2; one more try when Ardour hangs (seen at the start of an export). */
    struct ArdourRun
    {
        int exitCode = -1;
        std::string log;
    };

    /** Runs a script in ardour7-lua with the test's home folder and the built
        LV2, until it prints its "VELORN <marker>" line. Ardour's headless
        sessions now and then crash or hang in its own code (with no plug-in
        at all too), most often around an export: up to three tries. */
    ArdourRun runArdour (const fs::path& folder, const std::string& name, const std::string& script, const std::string& marker,
                         const std::function<void()>& beforeEachTry = [] {})
    {
        const auto scriptFile = folder / (name + ".lua");
        const auto logFile = folder / (name + ".log");
        std::ofstream (scriptFile) << script;

        const auto command = "cd '" + folder.string() + "' && timeout " + std::to_string (ardourTimeoutSeconds)
                           + " env HOME='" + (folder / "home").string() + "' LV2_PATH='" + VELORN_LV2_FOLDER + "' "
                           + VELORN_ARDOUR_LUA + " '" + scriptFile.string() + "' > '" + logFile.string() + "' 2>&1";
        ArdourRun run;

        for (int attempt = 1; attempt <= maxArdourTries; ++attempt)
        {
            beforeEachTry();
            const auto status = std::system (command.c_str());
            run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
            run.log = readText (logFile);

            if (reports (run.log).count (marker) > 0)
                break;

            std::cerr << "note: Ardour ended before its work was done (" << name << ", try " << attempt << ", exit "
                      << run.exitCode << "): " << run.log.substr (run.log.size() > 300 ? run.log.size() - 300 : 0) << "\n";
            fs::copy_file (logFile, folder / (name + "-try" + std::to_string (attempt) + ".log"), fs::copy_options::overwrite_existing);
        }

        return run;
    }

    /** Lua shared by both scripts: finding a plug-in's controls. */
    const char* const luaHelpers = R"lua(
local NoGroup = PBD.GroupControlDisposition.NoGroup
local function controls (plugin)
  local a = plugin:to_insert ():to_automatable ()
  local list = {}
  for param in a:all_automatable_params ():iter () do
    list[#list + 1] = { param = param, control = a:automation_control (param, false) }
  end
  return list
end
-- An LV2 setting by its ID (the end of its property URI), a VST3 one by its index.
local function find (plugin, key)
  for _, entry in ipairs (controls (plugin)) do
    local name = entry.control:name ()
    if (type (key) == "string" and string.sub (name, -(#key + 1)) == ":" .. key)
       or (type (key) == "number" and entry.param:id () == key and not string.find (name, "property")) then
      return entry.control
    end
  end
  error ("no control " .. tostring (key))
end
local function report (plugin, label)
  for _, entry in ipairs (controls (plugin)) do
    print (string.format ("VELORN value %s %d %.9g", label, entry.param:id (), entry.control:get_value ()))
  end
end
local function plugin_of (route) return route:nth_plugin (0) end
)lua";

    /** The template with each "@KEY@" replaced. */
    std::string fill (std::string text, const std::map<std::string, std::string>& values)
    {
        for (const auto& [key, value] : values)
            for (auto at = text.find (key); at != std::string::npos; at = text.find (key, at + value.size()))
                text.replace (at, key.size(), value);

        return text;
    }

    const char* const recordScript = R"lua(
AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:set_device_name ("Silence")
assert (create_session ("@SESSION@", "velorn", 48000), "no session")
local tracks = {}
for _, name in ipairs ({ "LV2", "VST3" }) do
  tracks[name] = Session:new_audio_track (2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
end
local lv2 = ARDOUR.LuaAPI.new_plugin (Session, "@LV2URI@", ARDOUR.PluginType.LV2, "")
local vst3 = ARDOUR.LuaAPI.new_plugin (Session, "Velorn", ARDOUR.PluginType.VST3, "")
assert (not lv2:isnil () and not vst3:isnil (), "Velorn not found")
tracks.LV2:add_processor_by_index (lv2, 0, nil, true)
tracks.VST3:add_processor_by_index (vst3, 0, nil, true)
local settings = {
@SETTINGS@}
for _, s in ipairs (settings) do
  find (lv2, s[1]):set_value (s[3], NoGroup)
  find (vst3, s[2]):set_value (s[4], NoGroup)
end
for _, t in pairs (tracks) do t:rec_enable_control ():set_value (1, NoGroup) end
Session:maybe_enable_record (false)
Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (@RECORD@)
Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (1000000)
for _, t in pairs (tracks) do t:rec_enable_control ():set_value (0, NoGroup) end
Session:disable_record (false, false)
for name, t in pairs (tracks) do
  for r in t:playlist ():region_list ():iter () do
    print (string.format ("VELORN region %s %d %d", name, r:position ():samples (), r:length ():samples ()))
  end
end
report (vst3, "VST3")
Session:save_state ("", false, false, false, false, false)
print ("VELORN saved")
close_session ()
)lua";

    /** Loads the session and exports one track alone; "automate" first
        automates the VST3's output gain: its setting for the first half, 12 dB
        less after (with a short ramp: Ardour merges points closer than that). Ardour is not saved: each export starts from the same session. */
    const char* const exportScript = R"lua(
AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:set_device_name ("Silence")
assert (load_session ("@SESSION@", "velorn"), "the session did not load")
local track = Session:route_by_name ("@TRACK@")
local other = Session:route_by_name ("@OTHER@")
other:mute_control ():set_value (1, NoGroup)
if @AUTOMATE@ then
  local gain = find (plugin_of (track), @OUTPUTGAIN@)
  local list = gain:alist ()
  list:add (Temporal.timepos_t (0), @GAINFROM@, false, true)
  list:add (Temporal.timepos_t (@HALF@ - @RAMP@), @GAINFROM@, false, true)
  list:add (Temporal.timepos_t (@HALF@), @GAINTO@, false, true)
  list:add (Temporal.timepos_t (@LENGTH@), @GAINTO@, false, true)
  gain:set_automation_state (ARDOUR.AutoState.Play)
end
-- The plug-ins run silence while the transport stands, as before any export.
ARDOUR.LuaAPI.usleep (@WARMUP@)
local e = Session:simple_export ()
e:set_range (0, @LENGTH@)
e:set_folder ("@EXPORTS@")
e:set_name ("@NAME@")
assert (e:set_preset ("@PRESET@"), "no export preset")
assert (e:run_export (), "export failed")
print ("VELORN exported")
close_session ()
)lua";

    /** Loads the session, reads the VST3's settings and saves, so that the
        LV2's state on disk is what it held after the reload. */
    const char* const reloadScript = R"lua(
AudioEngine:set_backend ("None (Dummy)", "", "")
AudioEngine:set_device_name ("Silence")
assert (load_session ("@SESSION@", "velorn"), "the session did not load")
ARDOUR.LuaAPI.usleep (500000)
report (plugin_of (Session:route_by_name ("VST3")), "VST3")
Session:save_state ("", false, false, false, false, false)
print ("VELORN saved")
close_session ()
)lua";

    /** The newest state the LV2 left in the session folder, as Velorn's own state chunk. */
    juce::MemoryBlock savedLv2State (const fs::path& session)
    {
        fs::path newest;

        for (const auto& entry : fs::recursive_directory_iterator (session / "plugins"))
            if (entry.path().filename() == "state.ttl" && (newest.empty() || entry.path().parent_path().filename() > newest.parent_path().filename()))
                newest = entry.path();

        const auto text = readText (newest);
        std::smatch match;
        juce::MemoryBlock block;

        // JUCE stores the chunk as one string in its own base-64 form, "size.data".
        if (std::regex_search (text, match, std::regex (R"re("([0-9]+\.[^"\s]+)")re")))
            block.fromBase64Encoding (match[1].str());

        return block;
    }
}

TEST (ArdourSession, ExportsMatchVelornAndSettingsSurviveAReload)
{
    const auto folder = fs::temp_directory_path() / ("velorn-ardour-" + std::to_string (::getpid()));
    fs::remove_all (folder);
    fs::create_directories (folder / "home" / ".vst3");
    fs::create_directories (folder / "home" / ".config" / "ardour7" / "export");
    fs::create_directories (folder / "exports");

    // Ardour finds a VST3 only through its scanner's cache, and ignores the
    // cache when it is as new as the plug-in: the copy keeps its timestamps.
    const auto bundle = folder / "home" / ".vst3" / "Velorn.vst3";
    const auto copy = std::string ("cp -a '") + VELORN_VST3_BUNDLE + "' '" + bundle.string() + "'";
    ASSERT_EQ (std::system (copy.c_str()), 0);
    const auto scan = "env HOME='" + (folder / "home").string() + "' LD_LIBRARY_PATH='"
                    + fs::path (VELORN_ARDOUR_VST3_SCANNER).parent_path().string() + "' " + VELORN_ARDOUR_VST3_SCANNER
                    + " -f -q '" + bundle.string() + "' > /dev/null 2>&1";
    ASSERT_EQ (std::system (scan.c_str()), 0) << "Ardour's VST3 scanner failed";

    // A lossless export at the session's rate in 32-bit float, neither dithered nor normalised.
    std::ofstream (folder / "home" / ".config" / "ardour7" / "export" / "velorn-float.preset")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ExportPreset id=\"" << exportPresetId << "\" name=\"Velorn test float\">\n"
           "  <ExportFormat id=\"20b4ab09-6452-4cb3-bd66-b921cdbd2942\"/>\n"
           "  <ExportFilename>\n    <Folder relative=\"1\" path=\"export\"/>\n"
           "    <Field name=\"label\" enabled=\"0\"/>\n    <Field name=\"session\" enabled=\"0\"/>\n"
           "    <Field name=\"snapshot\" enabled=\"0\"/>\n    <Field name=\"timespan\" enabled=\"1\"/>\n"
           "    <Field name=\"revision\" enabled=\"0\"/>\n    <Field name=\"time\" enabled=\"0\" value=\"T_None\"/>\n"
           "    <Field name=\"date\" enabled=\"0\" value=\"D_None\"/>\n  </ExportFilename>\n</ExportPreset>\n";

    Parameters parameters;
    std::string settingsLua;

    for (const auto& [id, plain] : settings)
        settingsLua += "  { \"" + id + "\", " + std::to_string (parameters.indexOf (id)) + ", " + juce::String (plain, 9).toStdString() + ", "
                     + juce::String (parameters.normalised (id, plain), 9).toStdString() + " },\n";

    const auto session = folder / "session";

    // 1. Both plug-ins, the settings made through Ardour's controls, and a
    //    few seconds recorded on both tracks.
    const auto record = runArdour (folder, "record", std::string (luaHelpers) + fill (recordScript, {
        { "@SESSION@", session.string() }, { "@LV2URI@", VELORN_LV2_URI }, { "@SETTINGS@", settingsLua },
        { "@RECORD@", std::to_string (recordMicroseconds) } }), "saved", [&] { fs::remove_all (session); });
    const auto recorded = reports (record.log);
    ASSERT_EQ (recorded.count ("saved"), 1u) << record.log;
    ASSERT_EQ (recorded.count ("region"), 2u) << record.log;

    int length = 0;

    for (auto [it, end] = recorded.equal_range ("region"); it != end; ++it)
    {
        std::istringstream fields (it->second);
        std::string track;
        int position = -1, samples = 0;
        fields >> track >> position >> samples;
        ASSERT_EQ (position, 0) << it->second;
        length = length == 0 ? samples : juce::jmin (length, samples);
    }

    ASSERT_GT (length, (int) sampleRate * 2);

    // 2. The recorded silence becomes the test signal, in every recorded file
    //    (which may run a little longer than the shortest region).
    std::vector<fs::path> files;

    for (const auto& entry : fs::directory_iterator (session / "interchange" / session.filename() / "audiofiles"))
        files.push_back (entry.path());

    ASSERT_EQ (files.size(), 4u);
    auto longest = length;

    for (const auto& file : files)
        longest = juce::jmax (longest, readWav (file).getNumSamples());

    const auto signal = testSignal (longest);

    for (const auto& file : files)
    {
        const auto channel = file.filename().string().find ("%R") != std::string::npos ? 1 : 0;
        auto samples = signal[(size_t) channel];
        samples.resize ((size_t) readWav (file).getNumSamples());
        ASSERT_TRUE (replaceRecordedSamples (file, samples)) << file;

        const auto check = readWav (file);
        ASSERT_EQ (check.getNumSamples(), (int) samples.size());
        ASSERT_EQ (check.getSample (0, (int) samples.size() / 2), samples[samples.size() / 2]) << "the samples did not land in " << file;
    }

    // 3. Loaded again, each track exported alone, then the VST3 with its
    //    output gain automated.
    const auto outputGainFrom = parameters.normalised ("outputGain", settings.at ("outputGain"));
    const auto outputGainTo = parameters.normalised ("outputGain", settings.at ("outputGain") - 12.0f);
    const auto half = length / 2;
    for (const auto& [name, track, other, automate] : std::vector<std::array<std::string, 4>> {
             { "lv2", "LV2", "VST3", "false" }, { "vst3", "VST3", "LV2", "false" }, { "vst3-automated", "VST3", "LV2", "true" } })
    {
        const auto exported = runArdour (folder, "export-" + name, std::string (luaHelpers) + fill (exportScript, {
            { "@SESSION@", session.string() }, { "@EXPORTS@", (folder / "exports").string() }, { "@PRESET@", exportPresetId },
            { "@NAME@", name }, { "@TRACK@", track }, { "@OTHER@", other }, { "@AUTOMATE@", automate },
            { "@LENGTH@", std::to_string (length) }, { "@HALF@", std::to_string (half) }, { "@RAMP@", std::to_string (automationRamp) },
            { "@WARMUP@", std::to_string ((long long) warmUpSamples * 1000000 / (long long) sampleRate) },
            { "@OUTPUTGAIN@", std::to_string (parameters.indexOf ("outputGain")) },
            { "@GAINFROM@", juce::String (outputGainFrom, 9).toStdString() }, { "@GAINTO@", juce::String (outputGainTo, 9).toStdString() } }),
            "exported");
        ASSERT_EQ (reports (exported.log).count ("exported"), 1u) << exported.log;
    }

    const auto reloaded = runArdour (folder, "reload", std::string (luaHelpers) + fill (reloadScript, { { "@SESSION@", session.string() } }), "saved");
    const auto afterReload = reports (reloaded.log);
    ASSERT_EQ (afterReload.count ("saved"), 1u) << reloaded.log;

    // Every setting of the VST3 as Ardour's controls read it, before and after
    // the reload (where the plug-in has snapped stepped values to their steps).
    const auto values = [] (const std::multimap<std::string, std::string>& lines)
    {
        std::map<int, double> byIndex;

        for (auto [it, end] = lines.equal_range ("value"); it != end; ++it)
        {
            std::istringstream fields (it->second);
            std::string format;
            int index = -1;
            double value = 0.0;
            fields >> format >> index >> value;
            byIndex[index] = value;
        }

        return byIndex;
    };

    const auto before = values (recorded), after = values (afterReload);
    EXPECT_EQ (before.size(), velorn::settingParameterIds.size() - 1 + velorn::keyParameterIds.size())
        << "every setting but the analyser flag, which hosts do not automate";
    ASSERT_EQ (after.size(), before.size());

    for (const auto& [index, value] : before)
        EXPECT_NEAR (after.at (index), value, 1.0e-6) << "VST3 parameter " << index;

    // Every setting of the LV2 as the plug-in itself saved it after the reload.
    const auto chunk = savedLv2State (session);
    ASSERT_GT (chunk.getSize(), 0u) << "no LV2 state in " << session;
    VelornAudioProcessor restored;
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());

    std::vector<const char*> everySetting (velorn::settingParameterIds.begin(), velorn::settingParameterIds.end());
    everySetting.insert (everySetting.end(), velorn::keyParameterIds.begin(), velorn::keyParameterIds.end());

    for (const auto* id : everySetting)
    {
        const auto found = settings.find (id);
        auto* parameter = restored.parameters.getParameter (id);
        const auto expected = found != settings.end() ? parameter->convertTo0to1 (found->second) : parameter->getDefaultValue();
        EXPECT_NEAR (parameter->getValue(), expected, 1.0e-6f) << id;
    }

    // Each export is Velorn's own processing of the signal.
    const auto expected = reference (signal);
    writeWav (folder / "reference.wav", expected);

    for (const auto* name : { "lv2", "vst3" })
    {
        const auto file = readWav (folder / "exports" / (std::string (name) + ".wav"));
        ASSERT_EQ (file.getNumChannels(), 2) << name;
        ASSERT_GE (file.getNumSamples(), length) << name;
        EXPECT_LE (largestDifference (file, expected, length - exportDeclick), exportTolerance) << name;
    }

    // The automated export follows the gain: the same in the first half, 12 dB
    // less in the second, window by window away from the change.
    const auto plain = readWav (folder / "exports" / "vst3.wav");
    const auto automated = readWav (folder / "exports" / "vst3-automated.wav");
    ASSERT_GE (automated.getNumSamples(), length);
    const auto window = (int) (0.05 * sampleRate);

    for (int start = (int) (0.5 * sampleRate); start + window < length - exportDeclick; start += window)
    {
        if (start < half + window && start + window > half - automationRamp - window)
            continue;

        if (rmsDb (plain, start, window) < -60.0)
            continue;

        const auto change = rmsDb (automated, start, window) - rmsDb (plain, start, window);
        EXPECT_NEAR (change, start < half ? 0.0 : -12.0, automationToleranceDb) << "window at " << start;
    }

    // The session, scripts, logs and exports stay for a look when anything failed.
    if (HasFailure())
        std::cerr << "the session and its logs are in " << folder << "\n";
    else
        fs::remove_all (folder);
}
