// The browser's view codes of the print formats: the format list, a format's lines and its
// variables, and the lines of a report layout being designed.
#include "print/viewcodes.h"

#include <string>

#include "runtime/value/strings.h"
#include "runtime/vars/memvar.h"
#include "ui/browse.h"
#include "ui/viewcode.h"

namespace kx {

namespace {

using S = ViewShow;

// Code 0xAC: one of the four layouts of a design line, turned with Left and Right (PT0 1 to 4).
ViewLine designLine() {
    static const char* kLines[] = {"LN1", "LN2", "LN3", "LN4"};
    const xb::Value* pt = xb::findMemvar("PT0");
    int page = pt && pt->isNum() ? int(pt->n()) : 1;
    if (page < 1 || page > 4) page = 1;
    ViewLine l;
    l.text = viewField(kLines[page - 1]);
    return l;
}

const ViewCode kCodes[] = {
    {.codes = "\xA1",
     .heads = {{{0, "Code"}, {4, "No"}, {7, "Format name"}, {38, "Printer"}}},
     .source = "crforms",
     .columns = {{{0, "FCO"}, {4, "FNO"}, {7, "FNA"}, {38, "PTR"}}}},
    {.codes = "\xA2",
     .heads = {{{0, "Section"}, {6, "Seq"}, {11, "Row"}, {15, "Column"}, {25, "Contents"}}},
     .source = "chforms",
     .columns = {{{0, "NN"},
                  {6, "SEQ", S::Amount, 4, 0},
                  {11, "NR", S::Amount, 2, 0},
                  {15, "NC", S::Amount, 9, 4},
                  {25, "ND1"}}}},
    {.codes = "\xA3",
     .heads = {{{0, "Variable"}, {6, "Description"}, {27, "Type"}, {29, "Size"}, {33, "Expression"}}},
     .source = "cvforms",
     .columns = {{{0, "FVN"}, {6, "FVX1"}, {27, "FVT"}, {29, "FVS", S::Amount, 3, 0}, {33, "FVX"}}}},
    {.codes = "\xAC", .line = designLine, .source = "dvfile"},
};

}  // namespace

const ViewCodeTable kPrintViewCodes = kCodes;

}  // namespace kx
