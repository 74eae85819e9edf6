/*
 * Draws a one-line status that overwrites itself by returning the cursor to the start of the line.
 * The width of the text on screen is the shared state: drawing sets it, erasing and finishing
 * reset it, and zero means there is nothing to clear. Whole messages go through the same object,
 * which clears the status first, and they are printed even when the status is disabled.
 */
#include "tools/render/progress_line.h"

#include <unistd.h>

namespace render {

namespace {

// A short run says nothing; a long one is redrawn this often.
constexpr auto quietStart = std::chrono::seconds(1);
constexpr auto redrawEvery = std::chrono::milliseconds(250);

}  // namespace

ProgressLine::ProgressLine(Mode mode, std::uint64_t frameGoal, std::optional<DWORD> clockGoalMs, std::FILE* out)
    : enabled_(mode == Mode::On || (mode == Mode::Auto && isatty(fileno(out)) == 1)),
      frameGoal_(frameGoal),
      clockGoalMs_(clockGoalMs),
      out_(out),
      started_(Clock::now()) {}

void ProgressLine::update(std::uint64_t framesPresented, DWORD clockMs) {
    // Stored ahead of the early returns so that finish() can draw the newest figures, not those of
    // the last redraw.
    lastFrames_ = framesPresented;
    lastClockMs_ = clockMs;
    if (!enabled_) return;
    const Clock::time_point now = Clock::now();
    // With no line on screen, as after say(), the redraw interval is not waited for.
    if (now - started_ < quietStart || (shownWidth_ != 0 && now - lastDrawn_ < redrawEvery)) return;
    lastDrawn_ = now;
    draw(framesPresented, clockMs);
}

void ProgressLine::draw(std::uint64_t framesPresented, DWORD clockMs) {
    std::string text = "tavrelle-render: ";
    if (clockGoalMs_) {
        // Widened to 64 bits because clockMs * 100 would overflow 32 bits after about 12 hours.
        const unsigned percent = static_cast<unsigned>(static_cast<std::uint64_t>(clockMs) * 100 / *clockGoalMs_);
        text += "clock " + std::to_string(clockMs) + " of " + std::to_string(*clockGoalMs_) + " ms (" +
                std::to_string(percent) + "%), " + std::to_string(framesPresented) + " frames";
    } else {
        text += "frame " + std::to_string(framesPresented) + " of " + std::to_string(frameGoal_) + ", clock " +
                std::to_string(clockMs) + " ms";
    }
    // Blanks cover what is left of a longer line before; no terminal codes, so a log reads too.
    const std::size_t width = text.size();
    // Going from 40 characters to 36 adds 4 blanks, but only the 36 are remembered below.
    if (width < shownWidth_) text.append(shownWidth_ - width, ' ');
    std::fprintf(out_, "\r%s", text.c_str());
    std::fflush(out_);
    shownWidth_ = width;
}

void ProgressLine::erase() {
    if (shownWidth_ == 0) return;
    std::fprintf(out_, "\r%s\r", std::string(shownWidth_, ' ').c_str());
    shownWidth_ = 0;
}

void ProgressLine::say(const std::string& line) {
    erase();
    std::fprintf(out_, "%s\n", line.c_str());
    std::fflush(out_);
}

void ProgressLine::finish() {
    if (shownWidth_ == 0) return;
    draw(lastFrames_, lastClockMs_);
    std::fputc('\n', out_);
    std::fflush(out_);
    shownWidth_ = 0;
}

}  // namespace render
