/*
 * Draws two band analyses as one SVG string: it picks a decibel range from the loudest visible
 * band, writes the grid and axes, then one curve and one legend entry per signal. The x and y
 * lambdas turn hertz and decibels into pixels for the grid and the curves. If either analysis has
 * no levels, the frame is still drawn but a message takes the place of the curves.
 */
#include "spectrum_svg.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace render {
namespace {

constexpr double kWidth = 900, kHeight = 520;
constexpr double kLeft = 80, kRight = 30, kTop = 50, kBottom = 70;
constexpr double kFloorDb = -140.0;

// A silent band can come out as minus infinity; that and NaN become -140, so neither reaches the
// scaling or the SVG text.
double Floored(double db) { return std::isfinite(db) ? std::max(kFloorDb, db) : kFloorDb; }

}  // namespace

std::string SpectrumSvg(const BandAnalysis &input, const BandAnalysis &output, int sampleRate) {
  // At low rates the axis ends at half the sample rate: 8000 Hz gives 4000.
  const double fMin = 20.0, fMax = std::min(20000.0, sampleRate / 2.0);
  const std::vector<double> &centres = input.centresHz();
  const std::vector<double> inputDb = input.LevelsDb(), outputDb = output.LevelsDb();
  const bool analysed = !inputDb.empty() && !outputDb.empty();
  double top = kFloorDb;
  // The analysed test guards the indexing, as a level vector may be empty. Both vectors are
  // indexed by the input's band centres, so the two analyses must share one band layout.
  for (size_t b = 0; analysed && b < centres.size(); ++b) {
    if (centres[b] < fMin || centres[b] > fMax) continue;
    top = std::max({top, Floored(inputDb[b]), Floored(outputDb[b])});
  }
  // Leaves 10 to 20 dB of headroom and ends on a multiple of ten: a top of -3.2 gives yMax 10 and
  // yMin -90.
  const double yMax = analysed ? std::ceil(top / 10.0) * 10.0 + 10.0 : 0.0;
  const double yMin = yMax - 100.0;
  const double plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
  // Equal frequency ratios take equal widths: with fMax 20000, 1000 Hz lands at 80 + 790 * 0.5663
  // = 527.4.
  auto x = [&](double f) { return kLeft + plotW * std::log(f / fMin) / std::log(fMax / fMin); };
  // SVG y grows downwards, so yMax maps to 50 and yMin to 450; quieter levels are held at the
  // bottom edge.
  auto y = [&](double db) { return kTop + plotH * (yMax - std::clamp(db, yMin, yMax)) / (yMax - yMin); };

  std::ostringstream svg;
  svg.setf(std::ios::fixed);
  svg.precision(1);
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\"" << kHeight
      << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
      << "<text x=\"" << kWidth / 2 << "\" y=\"28\" text-anchor=\"middle\" font-size=\"16\">1/3-octave band levels, power summed over all channels ("
      << input.analyses() << " analyses)</text>\n";
  for (double db = yMin; db <= yMax + 0.1; db += 10.0) {
    svg << "<line x1=\"" << kLeft << "\" y1=\"" << y(db) << "\" x2=\"" << kLeft + plotW << "\" y2=\"" << y(db)
        << "\" stroke=\"#ddd\"/>\n<text x=\"" << kLeft - 8 << "\" y=\"" << y(db) + 4 << "\" text-anchor=\"end\">"
        << int(db) << "</text>\n";
  }
  const double ticks[] = {31.5, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
  for (double f : ticks) {
    if (f < fMin || f > fMax) continue;
    // int() would cut 31.5 to 31, hence the fixed label.
    std::string label = f >= 1000 ? std::to_string(int(f / 1000)) + "k" : (f == 31.5 ? "31.5" : std::to_string(int(f)));
    svg << "<line x1=\"" << x(f) << "\" y1=\"" << kTop << "\" x2=\"" << x(f) << "\" y2=\"" << kTop + plotH
        << "\" stroke=\"#ddd\"/>\n<text x=\"" << x(f) << "\" y=\"" << kTop + plotH + 18
        << "\" text-anchor=\"middle\">" << label << "</text>\n";
  }
  svg << "<rect x=\"" << kLeft << "\" y=\"" << kTop << "\" width=\"" << plotW << "\" height=\"" << plotH
      << "\" fill=\"none\" stroke=\"black\"/>\n"
      << "<text x=\"" << kLeft + plotW / 2 << "\" y=\"" << kHeight - 22 << "\" text-anchor=\"middle\">Frequency (Hz)</text>\n"
      << "<text transform=\"translate(24," << kTop + plotH / 2 << ") rotate(-90)\" text-anchor=\"middle\">Band power (dB re full scale: 0 dB = one sine of peak 1.0)</text>\n";
  if (!analysed) {
    svg << "<text x=\"" << kLeft + plotW / 2 << "\" y=\"" << kTop + plotH / 2
        << "\" text-anchor=\"middle\" font-size=\"16\">too short to analyse: one analysis needs "
        << input.windowFrames() << " frames</text>\n</svg>\n";
    return svg.str();
  }

  const struct {
    const std::vector<double> *levels;
    const char *colour;
    const char *name;
  } series[] = {{&inputDb, "#1f77b4", "input"}, {&outputDb, "#d62728", "output"}};
  int legend = 0;
  for (const auto &s : series) {
    // The levels themselves ride along, so the plot can be read back exactly.
    std::ostringstream points, levels;
    points.setf(std::ios::fixed);
    points.precision(1);
    levels.setf(std::ios::fixed);
    levels.precision(2);
    for (size_t b = 0; b < centres.size(); ++b) {
      const double f = centres[b];
      if (f < fMin || f > fMax) continue;
      // Just the drawn point is clamped to the axis: with yMin -90 a band at -120 sits on the
      // bottom edge, while data-levels-db keeps -120.00.
      points << x(f) << "," << y(Floored((*s.levels)[b])) << " ";
      levels << f << ":" << Floored((*s.levels)[b]) << " ";
    }
    svg << "<polyline fill=\"none\" stroke=\"" << s.colour << "\" stroke-width=\"2\" data-series=\"" << s.name
        << "\" data-levels-db=\"" << levels.str() << "\" points=\"" << points.str() << "\"/>\n";
    const double ly = kTop + 18 + 18 * legend++;
    svg << "<line x1=\"" << kLeft + plotW - 110 << "\" y1=\"" << ly << "\" x2=\"" << kLeft + plotW - 85 << "\" y2=\""
        << ly << "\" stroke=\"" << s.colour << "\" stroke-width=\"2\"/>\n<text x=\"" << kLeft + plotW - 78 << "\" y=\""
        << ly + 4 << "\">" << s.name << "</text>\n";
  }
  svg << "</svg>\n";
  return svg.str();
}

}  // namespace render
