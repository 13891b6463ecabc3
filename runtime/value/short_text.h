// Texts for rows held by the ten thousand: a short text kept inline (a code, a key, a date) and a
// text shared by the rows that show it (a party's name on each of its bills). Both read as a
// std::string_view and compare and join with std::string, string views and literals.
#pragma once

#include <compare>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace xb {

// A text of up to N characters held in the row itself; a longer one is held on the heap, so that
// nothing is ever cut.
template <size_t N>
class ShortText {
    static_assert(N >= sizeof(std::string*) && N < 255);

public:
    ShortText() = default;
    ShortText(std::string_view s) { assign(s); }
    ShortText(const std::string& s) { assign(s); }
    ShortText(const char* s) { assign(s); }
    ShortText(const ShortText& o) { assign(o.view()); }
    ShortText(ShortText&& o) noexcept : len_(o.len_) {
        std::memcpy(buf_, o.buf_, N);
        o.len_ = 0;
    }
    ~ShortText() { drop(); }
    ShortText& operator=(const ShortText& o) {
        if (this != &o) {
            drop();
            assign(o.view());
        }
        return *this;
    }
    ShortText& operator=(ShortText&& o) noexcept {
        if (this != &o) {
            drop();
            std::memcpy(buf_, o.buf_, N);
            len_ = o.len_;
            o.len_ = 0;
        }
        return *this;
    }
    ShortText& operator=(std::string_view s) {
        if (onHeap()) {
            heap()->assign(s);
            return *this;
        }
        assign(s);
        return *this;
    }
    ShortText& operator=(const std::string& s) { return *this = std::string_view(s); }
    ShortText& operator=(const char* s) { return *this = std::string_view(s); }

    std::string_view view() const { return onHeap() ? std::string_view(*heap()) : std::string_view(buf_, len_); }
    operator std::string_view() const { return view(); }
    operator std::string() const { return str(); }
    std::string str() const { return std::string(view()); }
    bool empty() const { return view().empty(); }
    size_t size() const { return view().size(); }
    char operator[](size_t i) const { return view()[i]; }
    std::string substr(size_t pos, size_t n = std::string::npos) const { return std::string(view().substr(pos, n)); }
    int compare(std::string_view s) const { return view().compare(s); }
    bool starts_with(std::string_view s) const { return view().starts_with(s); }
    bool ends_with(std::string_view s) const { return view().ends_with(s); }

private:
    static constexpr uint8_t kHeap = 255;
    char buf_[N];
    uint8_t len_ = 0;

    bool onHeap() const { return len_ == kHeap; }
    std::string* heap() const {
        std::string* p;
        std::memcpy(&p, buf_, sizeof p);
        return p;
    }
    void assign(std::string_view s) {
        if (s.size() <= N) {
            if (!s.empty()) std::memmove(buf_, s.data(), s.size());
            len_ = uint8_t(s.size());
            return;
        }
        std::string* p = new std::string(s);
        std::memcpy(buf_, &p, sizeof p);
        len_ = kHeap;
    }
    void drop() {
        if (onHeap()) delete heap();
        len_ = 0;
    }
};

// A text held once and shared by every copy (copying is a count kept up); empty holds nothing.
class SharedText {
public:
    SharedText() = default;
    SharedText(std::string s) : rep_(s.empty() ? nullptr : new Rep{1, std::move(s)}) {}
    SharedText(std::string_view s) : SharedText(std::string(s)) {}
    SharedText(const char* s) : SharedText(std::string(s)) {}
    SharedText(const SharedText& o) : rep_(o.rep_) {
        if (rep_) ++rep_->count;
    }
    SharedText(SharedText&& o) noexcept : rep_(std::exchange(o.rep_, nullptr)) {}
    ~SharedText() { release(); }
    SharedText& operator=(SharedText o) noexcept {
        std::swap(rep_, o.rep_);
        return *this;
    }

    const std::string& str() const { return rep_ ? rep_->text : empty_(); }
    operator const std::string&() const { return str(); }
    std::string_view view() const { return str(); }
    bool empty() const { return !rep_; }
    size_t size() const { return str().size(); }
    const char* c_str() const { return str().c_str(); }
    std::string substr(size_t pos, size_t n = std::string::npos) const { return str().substr(pos, n); }
    bool ends_with(std::string_view s) const { return view().ends_with(s); }
    bool starts_with(std::string_view s) const { return view().starts_with(s); }

private:
    struct Rep {
        long count;
        std::string text;
    };
    Rep* rep_ = nullptr;

    static const std::string& empty_() {
        static const std::string none;
        return none;
    }
    void release() {
        if (rep_ && --rep_->count == 0) delete rep_;
        rep_ = nullptr;
    }
};

template <class T>
struct IsRowText : std::false_type {};
template <size_t N>
struct IsRowText<ShortText<N>> : std::true_type {};
template <>
struct IsRowText<SharedText> : std::true_type {};

// The text of a row text, string or literal as a view.
template <class T>
std::string_view textView(const T& t) {
    if constexpr (IsRowText<T>::value)
        return t.view();
    else
        return std::string_view(t);
}

template <class A, class B>
concept RowTextPair = (IsRowText<A>::value || IsRowText<B>::value) && requires(const A& a, const B& b) {
    textView(a), textView(b);
};

template <class A, class B>
requires RowTextPair<A, B>
bool operator==(const A& a, const B& b) { return textView(a) == textView(b); }

template <class A, class B>
requires RowTextPair<A, B> std::strong_ordering operator<=>(const A& a, const B& b) {
    return textView(a) <=> textView(b);
}

template <class A, class B>
requires RowTextPair<A, B> std::string operator+(const A& a, const B& b) {
    std::string out(textView(a));
    out += textView(b);
    return out;
}

}  // namespace xb
