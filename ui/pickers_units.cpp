// Quantity texts in an item's units (UNIT1X) and the packing text of a bill line (UNIT6).
#include <algorithm>
#include <cmath>

#include "core/fields.h"
#include "core/runstate.h"
#include "core/runstate_main.h"
#include "runtime/dbf/dbf.h"
#include "runtime/value/numbers.h"
#include "runtime/value/strings.h"
#include "ui/pickers.h"
#include "ui/pickers_internal.h"
#include "ui/ui.h"
#include "ui/ui_internal.h"
#include "ui/ui_runstate.h"

namespace kx {

namespace {

using xb::Value;

// Reads a field of the current area as a number. It returns 0 when the table has no such field,
// the value itself when the field is numeric, and the text's number when it is a character field.
// A table without a unit field therefore reads as having no factor.
double num(const char* field) {
    if (xb::fieldPos(field) == 0) return 0;
    const Value v = xb::fieldGet(std::string_view(field));
    return v.isNum() ? v.n() : v.isStr() ? xb::valText(v.s()).n() : 0;
}

// A number as trimmed text with dec decimals.
std::string numText(double v, int dec) { return xb::alltrim(xb::strNum(v, 20, dec)); }

// The unit fields of an item.
struct ItemUnits {
    int dec = 0;
    std::string ut1, ut2, packUnit;
    double nt2 = 0, factor = 0;
};

}  // namespace

// Looks up the item's unit fields, then writes the quantity by mode. For example, with a pack
// factor of 12, no second unit, mode "2", quantity 30, pack unit "BOX" and base unit "PCS", it
// takes 2 packs with 6 left over and returns "2bo 6pc".
std::string UNIT1X(std::string_view item, double qty, std::string_view mode, int length) {
    ItemUnits u;
    {
        const int caller = xb::currentArea();
        const int area = xb::areaOf("product");
        if (area > 0) {
            xb::dbSelectArea(area);
            const uint32_t rec = xb::recNo();
            const std::string code = xb::rtrim(item);
            // A blank item code reads the product table's current record without seeking. Only a
            // sought code moves the record pointer, so only that case puts the old record back
            // below.
            bool there = code.empty();
            if (!there) {
                xb::dbSetOrder(1);
                there = xb::dbSeek(Value::str(code), 0);
            }
            if (there && !xb::eof()) {
                u.dec = int(num("NODC"));
                u.ut1 = xb::rtrim(ftext("UT1"));
                u.ut2 = xb::rtrim(ftext("UT2"));
                u.nt2 = num("NT2");
                const std::string oprg = rs::O_PRG.text();
                // O_PRG picks which pair of pack fields supplies the factor. Any other value
                // leaves factor 0 and the pack unit empty.
                if (oprg == "1") {
                    u.factor = num("HSFR");
                    u.packUnit = xb::rtrim(ftext("HSUN"));
                } else if (oprg == "2" || oprg == "5" || oprg == "6" || oprg == "7") {
                    u.factor = num("HPFR");
                    u.packUnit = xb::rtrim(ftext("HPUN"));
                }
            }
            if (!code.empty()) xb::dbGoTo(rec);
        }
        xb::dbSelectArea(caller);
    }
    // Clamps the decimals to 0..8 before building the picture. TPIC and TPIC0 are set even when
    // the quantity is zero.
    u.dec = std::clamp(u.dec, 0, 8);
    std::string pic, quoted;
    PICT_DEC(u.dec, 10, pic, quoted);
    rs::TPIC.setPublic(Value::str(pic));
    rs::TPIC0.setPublic(Value::str(quoted));

    auto fit = [&](const std::string& s) { return length > 0 ? xb::padr(s, length) : s; };
    if (qty == 0) return fit("");
    const double q = std::fabs(qty);
    std::string out;
    const std::string m(mode);
    // Mode "T" needs a pack factor above 1 and above the second-unit count. For example, 24 with
    // factor 12 gives "2.00 BOX". A failing mode falls through to the base-unit text.
    if (m == "T" && u.factor > 1 && u.factor > u.nt2) {
        out = numText(q / u.factor, 2) + " " + u.packUnit;
    } else if (m == "S" && u.nt2 > 1) {
        out = numText(q / u.nt2, 2) + " " + u.ut2;
    } else if (m.size() == 1 && m[0] >= '0' && m[0] <= '9') {
        const long n = m[0] - '0';
        auto unitName = [&](const std::string& unit) { return xb::left(xb::lower(unit), n); };
        double rest = q;
        std::string parts;
        auto add = [&](const std::string& t) { parts += (parts.empty() ? "" : " ") + t; };
        if (u.factor > 1) {
            // The 1e-9 keeps a quotient such as 35.9999999 from being floored to one pack too few.
            const double packs = std::floor(rest / u.factor + 1e-9);
            rest -= packs * u.factor;
            if (packs > 0) add(numText(packs, 0) + unitName(u.packUnit));
        }
        if (u.nt2 > 1) {
            const double seconds = std::floor(rest / u.nt2 + 1e-9);
            rest -= seconds * u.nt2;
            if (seconds > 0) add(numText(seconds, 0) + unitName(u.ut2));
        }
        rest = xb::roundHalfAway(rest, u.dec);
        // A whole remainder prints without decimals. A fractional one uses the item's decimals
        // after rounding half away from zero.
        if (rest > 0) add(numText(rest, rest == std::floor(rest) ? 0 : u.dec) + unitName(u.ut1));
        out = parts;
    } else {
        // "F", and the modes whose condition does not hold: the quantity in base units.
        out = numText(q, u.dec) + " " + u.ut1;
    }
    // The sign is shown as a "(-)" prefix. The figures themselves are always built from the
    // absolute quantity.
    if (qty < 0) out = "(-)" + out;
    return fit(out);
}

// Treats the packing text as four 5-character slots after padding it to 20: count, quantity, extra
// and unit. The result is returned in place of the input.
void UNIT6(std::string& packing) {
    const std::string p = xb::padr(packing, 20);
    const std::string count = xb::alltrim(p.substr(0, 5));
    double qty = xb::valText(p.substr(5, 5)).n();
    const Value bdec = rs::B_DEC.get();
    // A nonzero B_DEC means the quantity slot holds hundredths. For example, "  250" becomes 2.5,
    // shown as "2.50".
    if (rs::B_DEC.exists() && ((bdec.isNum() && bdec.n() != 0) || (bdec.isStr() && xb::valText(bdec.s()).n() != 0)))
        qty /= 100.0;
    const std::string qtyText = numText(qty, qty == std::floor(qty) ? 0 : 2);
    const std::string extra = xb::alltrim(p.substr(10, 5));
    const std::string eqty = rs::EQTY.text();
    // Business code "F" with entry type 8 gives unit:countxqtyxextra, where the extra slot is kept
    // unpadded-trimmed. Entry type 9 drops the extra part.
    if (rs::MFCODE.text() == "F" && (eqty == "8" || eqty == "9")) {
        packing = p.substr(15, 5) + ":" + count + "x" + qtyText + (eqty == "8" ? "x" + p.substr(10, 5) : std::string());
        return;
    }
    // Outside edition K the text is returned exactly as it came in.
    if (rs::MVL.text() != "K") return;
    const std::string plus = xb::valText(extra).n() > 0 ? "+ " + extra : std::string();
    std::string sunit1, unit;
    // Reads the units from the product table's current record as it stands; no seek is made here.
    if (const int area = xb::areaOf("product"); area > 0) {
        const int caller = xb::currentArea();
        xb::dbSelectArea(area);
        if (!xb::eof()) {
            sunit1 = xb::rtrim(ftext("SUNIT1"));
            unit = xb::rtrim(ftext("UNIT"));
        }
        xb::dbSelectArea(caller);
    }
    // Without a selling unit the line ends in " KGS". With one it reads count, unit, " X ",
    // quantity, any "+ extra", and the UNIT field.
    if (sunit1.empty())
        packing = count + " X " + qtyText + plus + " KGS";
    else
        packing = count + " " + sunit1 + " X " + qtyText + plus + unit;
}

}  // namespace kx
