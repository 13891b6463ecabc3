// The runtime's value: NIL, character, numeric, date, logical, array, code block, memo.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace xb {

enum class Type : uint8_t { Nil, Char, Num, Date, Logic, Array, Block, Memo };

class Value;

// Arrays are shared by reference, as in the xBase runtime.
struct ArrayData {
    std::vector<Value> items;
};

// A compiled code block; the expression engine supplies the implementation.
class CodeBlock {
public:
    virtual ~CodeBlock() = default;
    // Runs the block with its parameters bound to args (missing ones are NIL).
    virtual Value call(std::span<Value> args) = 0;
    // The source text of the block, for display.
    virtual std::string text() const { return "{||...}"; }
};

// A numeric value remembers the width and decimals it was made with. Width 0 means
// "not fixed": the runtime's default of 10 integer digits (20 for large numbers), plus
// the decimals and their point.
class Value {
public:
    Value() noexcept : t_(Type::Nil) {}
    Value(const Value& o) { copyFrom(o); }
    Value(Value&& o) noexcept { moveFrom(std::move(o)); }
    Value& operator=(const Value& o) {
        if (this != &o) {
            destroy();
            copyFrom(o);
        }
        return *this;
    }
    Value& operator=(Value&& o) noexcept {
        if (this != &o) {
            destroy();
            moveFrom(std::move(o));
        }
        return *this;
    }
    ~Value() { destroy(); }

    // --- construction ---------------------------------------------------
    static Value str(std::string s) {
        Value v;
        v.t_ = Type::Char;
        new (&v.s_) std::string(std::move(s));
        return v;
    }
    static Value str(std::string_view s) { return str(std::string(s)); }
    static Value str(const char* s) { return str(std::string(s)); }
    static Value memo(std::string s) {
        Value v;
        v.t_ = Type::Memo;
        new (&v.s_) std::string(std::move(s));
        return v;
    }
    // A number with the given decimals and the default width.
    static Value num(double d, int dec = 0) {
        Value v;
        v.t_ = Type::Num;
        v.n_ = d;
        v.w_ = 0;
        v.d_ = clampDec(dec);
        return v;
    }
    // A number with a fixed width and decimals (field values, STR results, picture widths).
    static Value numw(double d, int width, int dec) {
        Value v;
        v.t_ = Type::Num;
        v.n_ = d;
        v.w_ = uint8_t(width < 0 ? 0 : width > 255 ? 255 : width);
        v.d_ = clampDec(dec);
        return v;
    }
    // A date as a Julian day number; 0 is the empty date.
    static Value date(int32_t julian) {
        Value v;
        v.t_ = Type::Date;
        v.j_ = julian;
        return v;
    }
    static Value logic(bool b) {
        Value v;
        v.t_ = Type::Logic;
        v.l_ = b;
        return v;
    }
    static Value array(size_t n = 0);
    static Value array(std::vector<Value> items);
    static Value block(std::shared_ptr<CodeBlock> b) {
        Value v;
        v.t_ = Type::Block;
        new (&v.b_) std::shared_ptr<CodeBlock>(std::move(b));
        return v;
    }

    // --- inspection -----------------------------------------------------
    Type type() const { return t_; }
    bool isNil() const { return t_ == Type::Nil; }
    bool isStr() const { return t_ == Type::Char || t_ == Type::Memo; }  // text of either kind
    bool isNum() const { return t_ == Type::Num; }
    bool isDate() const { return t_ == Type::Date; }
    bool isLogic() const { return t_ == Type::Logic; }
    bool isArray() const { return t_ == Type::Array; }
    bool isBlock() const { return t_ == Type::Block; }
    // The VALTYPE letter: "U", "C", "N", "D", "L", "A", "B", "M".
    char typeLetter() const;

    // Accessors assume the type was checked; the wrong type yields a neutral value.
    const std::string& s() const;
    std::string& sref();  // mutable text (Char/Memo only)
    double n() const { return t_ == Type::Num ? n_ : 0.0; }
    int32_t j() const { return t_ == Type::Date ? j_ : 0; }
    bool l() const { return t_ == Type::Logic && l_; }
    ArrayData& a() const;  // Array only
    const std::shared_ptr<ArrayData>& aptr() const;
    const std::shared_ptr<CodeBlock>& blk() const;

    // Numbers: the stored width (0 = default) and decimals, and the width STR() uses.
    int rawWidth() const { return t_ == Type::Num ? w_ : 0; }
    int dec() const { return t_ == Type::Num ? d_ : 0; }
    int width() const;
    void setWidth(int width, int dec) {
        if (t_ == Type::Num) {
            w_ = uint8_t(width);
            d_ = clampDec(dec);
        }
    }

private:
    static uint8_t clampDec(int d) { return uint8_t(d < 0 ? 0 : d > 30 ? 30 : d); }
    void destroy() noexcept;
    void copyFrom(const Value& o);
    void moveFrom(Value&& o) noexcept;

    Type t_ = Type::Nil;
    uint8_t w_ = 0, d_ = 0;
    union {
        double n_;
        int32_t j_;
        bool l_;
        std::string s_;
        std::shared_ptr<ArrayData> a_;
        std::shared_ptr<CodeBlock> b_;
    };
};

// --- dates: proleptic Gregorian calendar, Julian day numbers -----------------
// The days a date can hold: 1 January 0001 to 31 December 9999.
constexpr int32_t kFirstDay = 1721426;
constexpr int32_t kLastDay = 5373484;
int32_t dateEncode(int year, int month, int day);                  // 0 when the date is not valid
void dateDecode(int32_t julian, int& year, int& month, int& day);  // all 0 for the empty date
// "yyyymmdd" <-> date; blank or invalid text gives the empty date, the empty date gives 8 blanks.
int32_t dateFromDtos(std::string_view s);
std::string dateToDtos(int32_t julian);

}  // namespace xb
