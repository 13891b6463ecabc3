/*
 * Implements the tagged value: a type tag plus a union whose string and shared-pointer members are
 * built by placement new and ended by destroy(), with copyFrom and moveFrom filling storage that
 * holds no live member. Wrong-type accessors return static neutral objects instead of touching the
 * union. Dates are Julian day numbers, converted by dateEncode/dateDecode and, through them, to
 * and from eight-digit text.
 */
#include "runtime/value/value.h"

#include <cmath>

namespace xb {

namespace {
const std::string kEmpty;
const std::shared_ptr<ArrayData> kNoArray;
const std::shared_ptr<CodeBlock> kNoBlock;
}  // namespace

Value Value::array(size_t n) {
    auto d = std::make_shared<ArrayData>();
    d->items.resize(n);
    Value v;
    v.t_ = Type::Array;
    // The union holds no live object after the default constructor, so the pointer is constructed
    // in place, not assigned.
    new (&v.a_) std::shared_ptr<ArrayData>(std::move(d));
    return v;
}

Value Value::array(std::vector<Value> items) {
    auto d = std::make_shared<ArrayData>();
    d->items = std::move(items);
    Value v;
    v.t_ = Type::Array;
    new (&v.a_) std::shared_ptr<ArrayData>(std::move(d));
    return v;
}

char Value::typeLetter() const {
    switch (t_) {
    case Type::Nil:
        return 'U';
    case Type::Char:
        return 'C';
    case Type::Num:
        return 'N';
    case Type::Date:
        return 'D';
    case Type::Logic:
        return 'L';
    case Type::Array:
        return 'A';
    case Type::Block:
        return 'B';
    case Type::Memo:
        return 'M';
    }
    return 'U';
}

const std::string& Value::s() const { return isStr() ? s_ : kEmpty; }

// A non-text value is first replaced by an empty Char, discarding what it held, so the returned
// reference always names a live string.
std::string& Value::sref() {
    if (!isStr()) {
        destroy();
        t_ = Type::Char;
        new (&s_) std::string();
    }
    return s_;
}

ArrayData& Value::a() const {
    // Shared by every non-array call and cleared on each, so anything written into it is lost at
    // the next such call.
    static ArrayData empty;
    if (t_ != Type::Array) {
        empty.items.clear();
        return empty;
    }
    return *a_;
}

const std::shared_ptr<ArrayData>& Value::aptr() const { return t_ == Type::Array ? a_ : kNoArray; }
const std::shared_ptr<CodeBlock>& Value::blk() const { return t_ == Type::Block ? b_ : kNoBlock; }

int Value::width() const {
    if (t_ != Type::Num) return 0;
    if (w_) return w_;
    // Example: 123.45 with 2 decimals and no stored width gives 10 + 3 = 13; from 1e10 up, or from
    // -1e9 down, 20 integer digits are used.
    int intw = (n_ >= 1e10 || n_ <= -1e9) ? 20 : 10;
    return intw + (d_ ? d_ + 1 : 0);
}

void Value::destroy() noexcept {
    switch (t_) {
    case Type::Char:
    case Type::Memo:
        s_.~basic_string();
        break;
    case Type::Array:
        a_.~shared_ptr();
        break;
    case Type::Block:
        b_.~shared_ptr();
        break;
    default:
        break;
    }
    t_ = Type::Nil;
}

// Precondition: no live union member here (just constructed or just destroyed); text and pointers
// are built in place, the other members copied.
void Value::copyFrom(const Value& o) {
    t_ = o.t_;
    w_ = o.w_;
    d_ = o.d_;
    switch (o.t_) {
    case Type::Nil:
        break;
    case Type::Char:
    case Type::Memo:
        new (&s_) std::string(o.s_);
        break;
    case Type::Num:
        n_ = o.n_;
        break;
    case Type::Date:
        j_ = o.j_;
        break;
    case Type::Logic:
        l_ = o.l_;
        break;
    case Type::Array:
        new (&a_) std::shared_ptr<ArrayData>(o.a_);
        break;
    case Type::Block:
        new (&b_) std::shared_ptr<CodeBlock>(o.b_);
        break;
    }
}

void Value::moveFrom(Value&& o) noexcept {
    t_ = o.t_;
    w_ = o.w_;
    d_ = o.d_;
    switch (o.t_) {
    case Type::Nil:
        break;
    case Type::Char:
    case Type::Memo:
        new (&s_) std::string(std::move(o.s_));
        break;
    case Type::Num:
        n_ = o.n_;
        break;
    case Type::Date:
        j_ = o.j_;
        break;
    case Type::Logic:
        l_ = o.l_;
        break;
    case Type::Array:
        new (&a_) std::shared_ptr<ArrayData>(std::move(o.a_));
        break;
    case Type::Block:
        new (&b_) std::shared_ptr<CodeBlock>(std::move(o.b_));
        break;
    }
    // The source ends as Nil, so its destructor has nothing left to release.
    o.destroy();
}

// Julian day number of a Gregorian date (the algorithm of Fliegel and Van Flandern).
int32_t dateEncode(int y, int m, int d) {
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return 0;
    static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    int maxd = mdays[m - 1] + (m == 2 && leap ? 1 : 0);
    if (d > maxd) return 0;
    // Example: 1 January 0001 gives a = 1, yy = 4800, mm = 10 (March-based months put the leap day
    // last), and the sum below comes to 1721426, kFirstDay.
    int a = (14 - m) / 12;
    int yy = y + 4800 - a;
    int mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

void dateDecode(int32_t jd, int& y, int& m, int& d) {
    if (jd <= 0) {
        y = m = d = 0;
        return;
    }
    // In 64 bits: any day number decodes without overflow (past year 9999 only by the formula).
    int64_t a = int64_t(jd) + 32044;
    int64_t b = (4 * a + 3) / 146097;
    int64_t c = a - 146097 * b / 4;
    int64_t dd = (4 * c + 3) / 1461;
    int64_t e = c - 1461 * dd / 4;
    int64_t mm = (5 * e + 2) / 153;
    // Example: 1721426 gives a = 1753470, b = 48, c = 306, dd = 0, e = 306, mm = 10, so day 1,
    // month 1, year 1.
    d = int(e - (153 * mm + 2) / 5 + 1);
    m = int(mm + 3 - 12 * (mm / 10));
    y = int(100 * b + dd - 4800 + mm / 10);
}

int32_t dateFromDtos(std::string_view s) {
    // Only the first eight characters are read. Any non-digit, a blank included, returns 0, and an
    // impossible date such as month 00 is rejected by dateEncode.
    if (s.size() < 8) return 0;
    int v[3] = {0, 0, 0};
    static const int pos[3][2] = {{0, 4}, {4, 2}, {6, 2}};
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < pos[k][1]; ++i) {
            char c = s[size_t(pos[k][0] + i)];
            if (c < '0' || c > '9') return 0;
            v[k] = v[k] * 10 + (c - '0');
        }
    }
    return dateEncode(v[0], v[1], v[2]);
}

std::string dateToDtos(int32_t jd) {
    if (jd <= 0) return std::string(8, ' ');
    int y, m, d;
    dateDecode(jd, y, m, d);
    char buf[9];
    // Division and modulo always write four year digits, so year 1 becomes 0001.
    buf[0] = char('0' + y / 1000 % 10);
    buf[1] = char('0' + y / 100 % 10);
    buf[2] = char('0' + y / 10 % 10);
    buf[3] = char('0' + y % 10);
    buf[4] = char('0' + m / 10);
    buf[5] = char('0' + m % 10);
    buf[6] = char('0' + d / 10);
    buf[7] = char('0' + d % 10);
    return std::string(buf, 8);
}

}  // namespace xb
