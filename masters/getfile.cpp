/*
 * Lets the user pick a file from a folder and cleans quoted fields of a delimited line. GETFILE
 * lists the plain files that match a pattern and lie inside the data tree, then shows them in
 * pages of a menu. chooseSourceFile takes a typed name as it is when it names an existing file.
 * Otherwise it offers the folder's files with the same extension through GETFILE. In both cases
 * the result must lie inside the data tree. RSTRING drops the quote characters and the separators
 * between them, so a later split on the separator keeps each quoted value whole.
 */
#include "masters/getfile.h"

#include <algorithm>
#include <vector>

#include "runtime/sys/files.h"
#include "runtime/sys/paths.h"
#include "runtime/term/screen.h"
#include "runtime/value/strings.h"
#include "runtime/value/value.h"
#include "ui/ui.h"

namespace kx {

using xb::Value;

// The folder is everything before the last backslash of the pattern. Directories and names outside
// the data tree are skipped, and the list stops at 100 names. An empty list is reported and gives
// "".
std::string GETFILE(const std::string& pattern) {
    const std::string folder = pattern.substr(0, pattern.rfind('\\'));
    std::vector<std::string> names;
    for (const xb::DirEntry& e : xb::directory(pattern)) {
        if (e.attributes.find('D') != std::string::npos) continue;
        if (!xb::insideDataTree(xb::hostPath(folder + "\\" + e.name))) continue;
        names.push_back(e.name);
        if (names.size() == 100) break;
    }
    if (names.empty()) {
        BWARN(23, "No file " + pattern);
        return {};
    }
    const std::string saved = xb::saveScreen();
    constexpr size_t kPage = 15;
    std::string chosen;
    for (size_t first = 0;;) {
        // Pages hold 15 names. With 32 names, the first page shows 0–14 and the second shows
        // 15–29, both with <More>. The third page shows 30–31 with only <Exit>.
        const size_t count = std::min(kPage, names.size() - first);
        const bool more = first + count < names.size();
        std::vector<std::string> shown(names.begin() + long(first), names.begin() + long(first + count));
        if (more) shown.emplace_back("<More>");
        shown.emplace_back("<Exit>");
        BOX(3, 20, 5 + int(shown.size()), 62, "N", "Y");
        xb::dispOutAt(4, 22, "Pickup file to select");
        std::vector<Value> prompts;
        for (size_t i = 0; i < shown.size(); ++i)
            prompts.push_back(Value::str(std::to_string(5 + i) + "|22|" + xb::padr(xb::left(shown[i], 38), 38) +
                                         "|Pickup file to select"));
        const int sub = MENUCH(Value::array(prompts), 1, false);
        // Esc (a choice of 0 or less) or <Exit> leaves chosen empty.
        if (sub <= 0 || shown[size_t(sub - 1)] == "<Exit>") break;
        if (shown[size_t(sub - 1)] == "<More>") {
            first += count;
            continue;
        }
        chosen = folder + "\\" + names[first + size_t(sub - 1)];
        break;
    }
    // The whole screen is put back, whatever way the menu was left.
    xb::restScreen(0, 0, xb::kRows - 1, xb::kCols - 1, saved);
    return chosen;
}

std::string chooseSourceFile(const std::string& typed) {
    std::string name = xb::alltrim(typed);
    if (name.find_first_of("*?") != std::string::npos || !xb::fileExists(name)) {
        // Not a file: the files of its folder with its extension are offered.
        const size_t slash = name.rfind('\\'), dot = name.rfind('.');
        // The name must have a folder and an extension after it. "IN\SALES.TXT" becomes
        // "IN\*.TXT", but "A.B\FILE" is refused because its only dot comes before the slash.
        if (slash == std::string::npos || dot == std::string::npos || dot < slash) {
            BWARN(23, "Invalid folder name of extension");
            return {};
        }
        name = GETFILE(name.substr(0, slash) + "\\*" + name.substr(dot));
        if (name.empty()) return {};
    }
    // A typed name is read only inside the data tree.
    if (!xb::insideDataTree(xb::hostPath(name))) {
        BWARN(23, "Only files of the data folders can be read: " + name);
        return {};
    }
    return name;
}

// A quote toggles the inside state and is never copied. A separator inside quotes is dropped. With
// quote '"' and separator ',', 1,"2,500",X becomes 1,2500,X. Blank text is left as it is.
void RSTRING(std::string& text, char quote, char separator) {
    if (xb::alltrim(text).empty()) return;
    std::string out;
    out.reserve(text.size());
    bool inside = false;
    for (const char c : text) {
        if (c == quote)
            inside = !inside;
        else if (!(inside && c == separator))
            out += c;
    }
    text = std::move(out);
}

}  // namespace kx
