/*
 * Builds the site label, web link, caption and window title in playerState from the build settings
 * and the picture number. buildStrings formats the pieces in fixed buffers, has webLinkFor
 * assemble the link, and puts the four finished strings in place together.
 */
#include "shell/build_strings.h"

#include <new>

#include "shared/player_state.h"
#include "shell/text_format.h"

namespace {

constexpr const char* webPath = "/orv/index.html?";
constexpr const char* webQueryWord = "vrix";
constexpr const char* pictureClassWord = "Tavrelle";

// Appends `text` one character at a time, each through "%c".
void appendByCharacters(std::string& out, const char* text) {
    char one[textBufferSize];
    for (const char* c = text; *c; ++c) {
        formatText(one, "%c", *c);
        out += one;
    }
}

}  // namespace

std::string webLinkFor(const char* host, const char* numberText) {
    std::string link;
    appendByCharacters(link, host);
    appendByCharacters(link, webPath);
    // For the number text 12 the tail is "vrix12", which follows the question mark that ends
    // webPath.
    char tail[textBufferSize];
    formatText(tail, "%s%s", webQueryWord, numberText);
    return link + tail;
}

bool buildStrings() {
    char number[textBufferSize];
    formatText(number, "%i", pictureNumber);

    // Ties the label's length to the eleven fixed indexes below, which would otherwise cut a
    // longer label short or read past a shorter one.
    static_assert(buildSettings::siteLabelLength == 11, "the label is formatted from 11 characters");
    const char* l = buildSettings::siteLabel;
    char label[textBufferSize];
    formatText(label, "%c%c%c%c%c%c%c%c%c%c%c", l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7], l[8], l[9], l[10]);
    char caption[textBufferSize];
    formatText(caption, "MORVEN %s", number);
    char titleTail[textBufferSize];
    // The leading space separates this tail from the label it is appended to in windowTitle.
    formatText(titleTail, " %s %s", pictureClassWord, number);

    // The texts are stored only once all four exist: a refused allocation leaves them as they were.
    try {
        std::string siteLabel = label;
        std::string webLink = webLinkFor(buildSettings::webHost, number);
        std::string captionText = caption;
        std::string windowTitle = std::string(buildSettings::siteLabelMixed) + titleTail;
        // Swapping allocates nothing, so no failure can come between these four lines; the
        // previous texts are freed with the locals.
        playerState.siteLabel.swap(siteLabel);
        playerState.webLink.swap(webLink);
        playerState.captionText.swap(captionText);
        playerState.windowTitle.swap(windowTitle);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
