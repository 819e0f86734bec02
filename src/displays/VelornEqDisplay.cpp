#include "VelornEqDisplay.h"

#include "DisplayMapping.h"
#include "EqResponse.h"
#include "SpectrumDamage.h"
#include "SpectrumTrace.h"
#include "core/PluginProcessor.h"
#include "editor/EditorFonts.h"
#include "editor/Layers.h"
#include "editor/Palette.h"
#include "editor/SectionFill.h"

#include <algorithm>
#include <cstring>
#include <limits>

using namespace velorn;
namespace mapping = velorn::eqDisplayMapping;

namespace
{
    constexpr int refreshIntervalMs = 33;
    constexpr int responsePoints = 180;
    constexpr float spectrumTopDb = -12.0f;
    /** The frequency grid's lines; 100, 1k and 10k are labelled. */
    constexpr std::array<int, 9> axisFrequencies { 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 };
    /** Space between the axis labels and the plot's bottom, where the spectrum's floor line runs. */
    constexpr float labelFloorClearance = 4.0f;
    constexpr float spectrumBottomDb = -90.0f;
    /** The widths of the glow around the spectrum's line and of the line, at 1600 x 760. */
    constexpr float spectrumGlowWidth = 5.0f;
    constexpr float spectrumLineWidth = 1.35f;

    const std::array<const char*, 6> bandGainIds { "lowGain", "lowMidGain", "mid1Gain", "mid2Gain", "highMidGain", "highGain" };
    const std::array<const char*, 6> bandFreqIds { "lowFreq", "lowMidFreq", "mid1Freq", "mid2Freq", "highMidFreq", "highFreq" };
    const std::array<const char*, 6> bandQIds { nullptr, "lowMidQ", "mid1Q", "mid2Q", "highMidQ", nullptr };
    const std::array<const char*, 6> bandOnIds { "lowOn", "lowMidOn", "mid1On", "mid2On", "highMidOn", "highOn" };

    /** The path closed along the plot's bottom edge, for a fill under it. */
    juce::Path closedToBottom (juce::Path path, juce::Rectangle<float> plot)
    {
        path.lineTo (plot.getRight(), plot.getBottom());
        path.lineTo (plot.getX(), plot.getBottom());
        path.closeSubPath();
        return path;
    }
}

VelornEqDisplay::VelornEqDisplay (VelornAudioProcessor& processorToShow) : audioProcessor (processorToShow)
{
    spectrumDb.fill (spectrum::silenceDb);
    requestedDb = spectrumDb;
    setTooltip ("6-band graphical EQ. Drag a point for frequency/gain; Ctrl-drag vertically for Q, "
                "Command for fine adjustment, Alt-click to reset");

    auto& parameters = audioProcessor.parameters;

    for (size_t i = 0; i < settingFields.size(); ++i)
        settingSources[i] = parameters.getRawParameterValue (settingFields[i].id);

    for (size_t b = 0; b < bands.size(); ++b)
        bands[b] = { parameters.getParameter (bandGainIds[b]), parameters.getParameter (bandFreqIds[b]),
                     bandQIds[b] != nullptr ? parameters.getParameter (bandQIds[b]) : nullptr,
                     parameters.getParameter (bandOnIds[b]) };

    eqOn = parameters.getParameter ("eqOn");

    audioProcessor.addSpectrumConsumer();
    startTimer (refreshIntervalMs);
}

VelornEqDisplay::~VelornEqDisplay()
{
    // A window closed while a marker is held ends its edit: a host would
    // otherwise take the parameters as touched until its transport stops.
    endMarkerGestures();
    audioProcessor.removeSpectrumConsumer();
}

void VelornEqDisplay::timerCallback()
{
    // Nothing is redrawn while the picture would stay the same: a spectrum
    // that has settled (silence, a stopped transport) and settings as drawn.
    // When only the spectrum moves, only the strips around it are redrawn.
    updateSpectrum();

    if (! overlay.isValid() || ! (currentLayerKey (overlayKey.physicalScale) == overlayKey))
    {
        repaint();
        requestedDb = spectrumDb;
    }
    else if (spectrum::differ (requestedDb, spectrumDb))
    {
        for (const auto& r : spectrumChangeArea (requestedDb, spectrumDb))
            repaint (r);

        requestedDb = spectrumDb;
    }
}

VelornEqDisplay::LayerKey VelornEqDisplay::currentLayerKey (float physicalScale) const noexcept
{
    LayerKey key { getWidth(), getHeight(), physicalScale, windowScale, audioProcessor.getSampleRate(), dragBand, {} };

    for (size_t i = 0; i < settingSources.size(); ++i)
        key.settings[i] = settingSources[i] != nullptr ? settingSources[i]->load (std::memory_order_relaxed) : 0.0f;

    return key;
}

void VelornEqDisplay::setBackdrop (velorn::Backdrop* newBackdrop)
{
    backdrop = newBackdrop;
    setOpaque (backdrop != nullptr);
    underlay = {};
    repaint();
}

void VelornEqDisplay::setWindowScale (float newScale)
{
    if (newScale != windowScale)
    {
        windowScale = newScale;
        repaint();
    }
}

void VelornEqDisplay::updateSpectrum()
{
    // A host that has stopped sending audio left its last samples in the
    // FIFO: the spectrum then falls as it does in silence.
    if (! processingWatch.isProcessing (audioProcessor))
    {
        velorn::spectrum::Levels silence;
        silence.fill (velorn::spectrum::silenceDb);
        velorn::spectrum::smoothInTime (spectrumDb, silence);
        return;
    }

    const auto p = audioProcessor.spectrumWritePos.load (std::memory_order_relaxed);
    constexpr auto size = (std::uint64_t) spectrum::fftSize;

    for (size_t i = 0; i < (size_t) size; ++i)
        fftData[i] = audioProcessor.spectrumFifo[(p + i) % size].load (std::memory_order_relaxed);

    std::fill (fftData.begin() + spectrum::fftSize, fftData.end(), 0.0f);
    window.multiplyWithWindowingTable (fftData.data(), (size_t) spectrum::fftSize);
    fft.performFrequencyOnlyForwardTransform (fftData.data());

    const auto fresh = spectrum::smoothAcrossBins (spectrum::binLevels (fftData.data(), audioProcessor.getSampleRate()));
    spectrum::smoothInTime (spectrumDb, fresh);
}

SettingValues VelornEqDisplay::currentSettings() const noexcept
{
    SettingValues values;

    for (size_t i = 0; i < settingFields.size(); ++i)
        if (settingSources[i] != nullptr)
            values.*(settingFields[i].member) = settingSources[i]->load (std::memory_order_relaxed);

    return values;
}

void VelornEqDisplay::paint (juce::Graphics& g)
{
    // The spectrum moves on every tick; what lies under it (background, grid
    // and the response's shading) and over it (the response line, labels and
    // markers) is drawn into images only when the size or the settings change.
    // The shading is blue like the spectrum, so it lies under it unchanged.
    const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto plot = plotArea();
    const auto key = currentLayerKey (physicalScale);
    const auto backdropVersion = backdrop != nullptr ? backdrop->backdropVersion (physicalScale) : 0;

    if (! underlay.isValid() || ! (key == underlayKey) || backdropVersion != underlayBackdropVersion)
    {
        const auto response = responseCurve();

        // With a backdrop the underlay holds the window's pixels behind the
        // display too: one opaque image, copied, not blended.
        underlay = layers::make (backdrop != nullptr ? juce::Image::RGB : juce::Image::ARGB, getWidth(), getHeight(), physicalScale);
        layers::drawOnto (underlay, physicalScale, [&] (juce::Graphics& layer)
        {
            if (backdrop != nullptr)
                backdrop->paintBackdrop (layer, getBoundsInParent(), physicalScale);

            drawBackground (layer, underlay, physicalScale);
            drawGrid (layer, plot);
            drawResponseShade (layer, plot, response);
        });

        // The spectrum's fill is a copy of the underlay with the fill already
        // over it, taken where the fill shows.
        filledUnderlay = underlay.createCopy();
        layers::drawOnto (filledUnderlay, physicalScale, [&] (juce::Graphics& layer)
        {
            layer.setGradientFill (spectrumFill (plot));
            layer.fillRect (getLocalBounds());
        });
        spectrumPicture = juce::Image (underlay.getFormat(), underlay.getWidth(), underlay.getHeight(), false);

        underlayKey = key;
        underlayBackdropVersion = backdropVersion;
    }

    if (! overlay.isValid() || ! (key == overlayKey))
    {
        overlay = layers::make (juce::Image::ARGB, getWidth(), getHeight(), physicalScale);
        layers::drawOnto (overlay, physicalScale, [&] (juce::Graphics& layer)
        {
            drawResponseLine (layer, responseCurve());
            drawAxisLabels (layer, plot);
            drawMarkers (layer);
        });
        overlayArea = layers::coveredArea (overlay, physicalScale);
    }

    overlayKey = key;

    drawSpectrum (g, plot, physicalScale);

    // Blended only where the overlay has something to show: the rest of it
    // is clear and would leave the pixels as they are. At full strength,
    // whatever opacity the context was left with.
    const juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);

    layers::drawBackWithin (g, overlay, physicalScale, overlayArea);
}

void VelornEqDisplay::drawBackground (juce::Graphics& g, juce::Image& target, float physicalScale) const
{
    // Over the section box's body (or nothing), each row one colour.
    const auto h = (float) getHeight();
    const auto frame = getLocalBounds().toFloat().reduced (1.0f);
    fillRoundedRectangleWithVerticalGradient (g, target, juce::AffineTransform::scale (physicalScale), frame, 3.0f * windowScale,
                                              juce::ColourGradient (palette::panelLight.withAlpha ((juce::uint8) 0x9E), 0.0f,
                                                                    1.0f, palette::ink, 0.0f, h - 1.0f, false));
    g.setColour (palette::line.withAlpha ((juce::uint8) 0x57));
    g.drawRoundedRectangle (frame, 3.0f * windowScale, juce::jmax (1.0f, windowScale));
}

void VelornEqDisplay::drawGrid (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    const auto w = (float) getWidth();

    for (const auto f : axisFrequencies)
    {
        const auto x = (float) juce::roundToInt (mapping::frequencyToX ((float) f, w));
        g.setColour (palette::line.withAlpha ((juce::uint8) (f == 1000 ? 0x66 : 0x33)));

        if (plot.getHeight() > 0.0f)
            g.fillRect (x, plot.getY(), 1.0f, plot.getHeight());
    }

    for (const auto gain : { -12.0f, -6.0f, 0.0f, 6.0f, 12.0f })
    {
        const auto y = (float) juce::roundToInt (mapping::gainToY (gain, (float) getHeight()));
        g.setColour (palette::line.withAlpha ((juce::uint8) (gain == 0.0f ? 0x57 : 0x2E)));

        if (plot.getWidth() > 0.0f)
            g.fillRect (plot.getX(), y, plot.getWidth(), 1.0f);
    }
}

void VelornEqDisplay::drawAxisLabels (juce::Graphics& g, juce::Rectangle<float> plot) const
{
    // Over the spectrum, and clear of its floor line along the plot's bottom.
    const auto k = windowScale;
    g.setFont (scaledFont (8.0f, k, false));
    g.setColour (palette::muted.withAlpha ((juce::uint8) 0xCC));
    const auto labelHeight = juce::jmax (10.0f * k, g.getCurrentFont().getHeight());

    for (const auto f : { 100, 1000, 10000 })
    {
        const auto x = (float) juce::roundToInt (mapping::frequencyToX ((float) f, (float) getWidth()));
        const auto label = f >= 1000 ? juce::String (f / 1000) + "k" : juce::String (f);
        g.drawText (label, juce::Rectangle<float> (x - 12.0f * k, plot.getBottom() - labelFloorClearance * k - labelHeight,
                                                   24.0f * k, labelHeight),
                    juce::Justification::centred, false);
    }
}

void VelornEqDisplay::resized()
{
    // The display bins lie at fixed frequencies: where they lie across
    // changes only with the width, not on every tick.
    for (int e = 0; e < spectrum::displayBins; ++e)
        spectrumXs[(size_t) e] = mapping::frequencyToX (mapping::axisFrequency (e, spectrum::displayBins), (float) getWidth());
}

std::vector<spectrumDamage::Point> VelornEqDisplay::spectrumPoints (const spectrum::Levels& levels, juce::Rectangle<float> plot) const
{
    std::vector<spectrumDamage::Point> points;
    points.reserve (levels.size());

    for (int e = 0; e < spectrum::displayBins; ++e)
    {
        const auto s = juce::jlimit (spectrumBottomDb, spectrumTopDb, levels[(size_t) e]);
        points.push_back ({ spectrumXs[(size_t) e],
                            plot.getBottom() - plot.getHeight() * (s - spectrumBottomDb) / (spectrumTopDb - spectrumBottomDb) });
    }

    return points;
}

juce::Rectangle<float> VelornEqDisplay::plotArea() const
{
    return getLocalBounds().toFloat().reduced (1.0f).reduced (13.0f, 10.0f);
}

juce::RectangleList<int> VelornEqDisplay::spectrumChangeArea (const spectrum::Levels& before, const spectrum::Levels& after) const
{
    // A handful of strips: the window system copies each repainted
    // rectangle to the screen on its own.
    constexpr float stripsAcross = 12.0f;
    const auto plot = plotArea();
    // The glow's half width, and a pixel each side for smoothing and rounding.
    const auto margin = spectrumGlowWidth * windowScale / 2.0f + 2.0f;
    juce::RectangleList<int> area;

    for (const auto& s : spectrumDamage::changedStrips (spectrumPoints (before, plot), spectrumPoints (after, plot),
                                                        plot.getX(), plot.getRight(), plot.getBottom(),
                                                        juce::jmax (1.0f, (float) getWidth() / stripsAcross), margin))
        area.add (juce::Rectangle<float>::leftTopRightBottom (s.left, s.top, s.right, s.bottom)
                      .getSmallestIntegerContainer().getIntersection (getLocalBounds()));

    return area;
}

namespace
{
    /** What the spectrum is drawn with, in physical pixels. */
    struct SpectrumInk
    {
        std::vector<float> curveY;   ///< the curve's height at each column's centre, from column 0
        float floorY;                ///< the fill's lower edge
        juce::PixelARGB glow, line;
    };

    /** Makes the spectrum's picture in `picture` over area (physical pixels):
        the underlay, the filled underlay where the fill shows under the
        curve, then the glow and the line blended over it. Areas are made
        from left to right, as the tracer walks. */
    template <typename Pixel>
    void traceSpectrum (const juce::Image& underlay, const juce::Image& filledUnderlay, juce::Image& picture,
                        juce::Rectangle<int> area, spectrumTrace::Tracer& tracer, const SpectrumInk& ink)
    {
        const juce::Image::BitmapData under (underlay, area.getX(), area.getY(), area.getWidth(), area.getHeight());
        const juce::Image::BitmapData filled (filledUnderlay, area.getX(), area.getY(), area.getWidth(), area.getHeight());
        juce::Image::BitmapData out (picture, area.getX(), area.getY(), area.getWidth(), area.getHeight(), juce::Image::BitmapData::writeOnly);
        const auto stride = (size_t) out.pixelStride;
        const auto heightAt = [&] (int x) { return ink.curveY[(size_t) (area.getX() + x)]; };
        const auto fillShare = [&] (int x, int y) { return spectrumTrace::fillCoverage (heightAt (x), area.getY() + y, ink.floorY); };

        // Row by row, runs of pixels the fill covers wholly come from the
        // filled underlay and the rest from the underlay. Column x is wholly
        // covered from row wholeFrom[x] down, where the row is above the floor.
        std::vector<int> wholeFrom ((size_t) area.getWidth());

        for (int x = 0; x < area.getWidth(); ++x)
            wholeFrom[(size_t) x] = std::isnan (heightAt (x)) ? std::numeric_limits<int>::max()
                                                               : (int) std::ceil (heightAt (x)) - area.getY();

        const auto [highest, lowest] = std::minmax_element (wholeFrom.begin(), wholeFrom.end());

        for (int y = 0; y < area.getHeight(); ++y)
        {
            auto* o = out.getLinePointer (y);
            const auto* u = under.getLinePointer (y);
            const auto* f = filled.getLinePointer (y);
            const auto aboveFloor = (float) (area.getY() + y + 1) <= ink.floorY;
            const auto whole = [&] (int x) { return aboveFloor && y >= wholeFrom[(size_t) x]; };

            // Most rows lie wholly above the curve or wholly in the fill.
            if (! aboveFloor || y < *highest || y >= *lowest)
            {
                std::memcpy (o, whole (0) ? f : u, (size_t) area.getWidth() * stride);
                continue;
            }

            for (int x = 0; x < area.getWidth();)
            {
                const auto filledRun = whole (x);
                auto runEnd = x + 1;

                while (runEnd < area.getWidth() && whole (runEnd) == filledRun)
                    ++runEnd;

                std::memcpy (o + (size_t) x * stride, (filledRun ? f : u) + (size_t) x * stride, (size_t) (runEnd - x) * stride);
                x = runEnd;
            }
        }

        const auto level = [] (float coverage) { return (juce::uint32) juce::roundToInt (coverage * 255.0f); };
        const auto at = [] (const juce::Image::BitmapData& data, int x, int y) { return reinterpret_cast<Pixel*> (data.getPixelPointer (x, y)); };

        // Column by column, the fill's blended edges, then the strokes over them.
        for (int x = 0; x < area.getWidth(); ++x)
        {
            // Only the rows of the curve and of the floor can be partly filled.
            if (! std::isnan (heightAt (x)))
            {
                const auto curveRow = (int) std::floor (heightAt (x)) - area.getY();
                const auto floorRow = (int) std::floor (ink.floorY) - area.getY();

                for (const auto y : { curveRow, floorRow })
                {
                    const auto share = y >= 0 && y < area.getHeight() ? fillShare (x, y) : 0.0f;

                    if (share > 0.0f && share < 1.0f)
                    {
                        *at (out, x, y) = *at (under, x, y);
                        at (out, x, y)->blend (*at (filled, x, y), level (share));
                    }
                }
            }

            const auto column = tracer.moveTo (area.getX() + x, area.getY(), area.getBottom());

            for (int y = column.strokeTop - area.getY(); y < column.strokeBottom - area.getY(); ++y)
            {
                const auto coverage = tracer.coverage (area.getY() + y);
                auto* pixel = at (out, x, y);

                if (coverage.glow > 0.0f)
                    pixel->blend (ink.glow, level (coverage.glow));

                if (coverage.line > 0.0f)
                    pixel->blend (ink.line, level (coverage.line));
            }
        }
    }
}

void VelornEqDisplay::drawSpectrum (juce::Graphics& g, juce::Rectangle<float> plot, float physicalScale)
{
    // Made only where this paint draws: a tick that moves the spectrum
    // repaints a few strips around it. Bands of columns, each as high as the
    // tiles in it that the paint touches.
    constexpr int tile = 32;
    const auto bounds = spectrumPicture.getBounds();
    const auto area = (g.getClipBounds().expanded (1).toFloat() * physicalScale).getSmallestIntegerContainer().getIntersection (bounds);

    if (area.isEmpty())
        return;

    auto points = spectrumPoints (spectrumDb, plot);

    for (auto& p : points)
        p = { p.x * physicalScale, p.y * physicalScale };

    // Straight pieces that stray from the curve by a tenth of a pixel at most.
    constexpr float tolerance = 0.1f;
    const auto pixels = windowScale * physicalScale;
    auto polyline = spectrumTrace::flatten (points, tolerance);
    const SpectrumInk ink { spectrumTrace::heightsAtColumns (polyline, bounds.getWidth()), plot.getBottom() * physicalScale,
                            juce::PixelARGB (palette::blue.withAlpha ((juce::uint8) 0x17).getPixelARGB()),
                            juce::PixelARGB (palette::blue.withAlpha ((juce::uint8) 0x94).getPixelARGB()) };
    spectrumTrace::Tracer tracer (std::move (polyline), spectrumGlowWidth * pixels / 2.0f, spectrumLineWidth * pixels / 2.0f);
    const auto toComponent = juce::AffineTransform::scale (1.0f / physicalScale);
    const auto wholeDisplay = g.getClipBounds().contains (getLocalBounds());
    juce::RectangleList<int> made;

    for (int left = area.getX(); left < area.getRight(); left += tile)
    {
        juce::Rectangle<int> band;

        for (int top = area.getY(); top < area.getBottom(); top += tile)
        {
            const auto cell = juce::Rectangle<int> (left, top, tile, tile).getIntersection (area);

            if (g.clipRegionIntersects (cell.toFloat().transformedBy (toComponent).getSmallestIntegerContainer()))
                band = band.isEmpty() ? cell : band.getUnion (cell);
        }

        if (band.isEmpty())
            continue;

        if (spectrumPicture.getFormat() == juce::Image::RGB)
            traceSpectrum<juce::PixelRGB> (underlay, filledUnderlay, spectrumPicture, band, tracer, ink);
        else
            traceSpectrum<juce::PixelARGB> (underlay, filledUnderlay, spectrumPicture, band, tracer, ink);

        if (! wholeDisplay)
            made.add (band.toFloat().transformedBy (toComponent).getSmallestIntegerContainer());
    }

    // A paint of the whole display draws the picture in one go; a tick's
    // strips draw it band by band.
    if (wholeDisplay)
        layers::drawBack (g, spectrumPicture, physicalScale);
    else
        layers::drawBackWithin (g, spectrumPicture, physicalScale, made);
}

juce::ColourGradient VelornEqDisplay::spectrumFill (juce::Rectangle<float> plot)
{
    const auto blue = palette::blue;
    return { blue.withAlpha ((juce::uint8) 0x33), 0.0f, plot.getY(), blue.withAlpha ((juce::uint8) 0x02), 0.0f, plot.getBottom(), false };
}

juce::Path VelornEqDisplay::responseCurve() const
{
    const auto settings = currentSettings();
    const auto rate = audioProcessor.getSampleRate();
    juce::Path curve;

    for (int n = 0; n < responsePoints; ++n)
    {
        const auto f = mapping::axisFrequency (n, responsePoints);
        const juce::Point<float> p (mapping::frequencyToX (f, (float) getWidth()),
                                    mapping::gainToY (eqResponse::levelDbAt (settings, f, rate), (float) getHeight()));

        if (n == 0)
            curve.startNewSubPath (p);
        else
            curve.lineTo (p);
    }

    return curve;
}

void VelornEqDisplay::drawResponseShade (juce::Graphics& g, juce::Rectangle<float> plot, const juce::Path& curve) const
{
    const auto blue = palette::blue;
    g.setGradientFill (juce::ColourGradient (blue.withAlpha ((juce::uint8) 0x29), 0.0f, mapping::gainToY (0.0f, (float) getHeight()),
                                             blue.withAlpha ((juce::uint8) 0x03), 0.0f, plot.getBottom(), false));
    g.fillPath (closedToBottom (curve, plot));

    g.setColour (blue.withAlpha ((juce::uint8) 0x21));
    g.strokePath (curve, juce::PathStrokeType (7.0f * windowScale, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}

void VelornEqDisplay::drawResponseLine (juce::Graphics& g, const juce::Path& curve) const
{
    g.setColour (palette::blue.brighter (0.3f));
    g.strokePath (curve, juce::PathStrokeType (1.6f * windowScale, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}
