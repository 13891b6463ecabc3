// Shared set-up of the expression tests: a clean run state and a small fake of the table layer.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "runtime/err/error.h"
#include "runtime/expr/area_hook.h"
#include "runtime/expr/expr.h"
#include "runtime/runtime.h"
#include "runtime/value/numbers.h"
#include "runtime/value/settings.h"
#include "runtime/vars/memvar.h"
#include "runtime/vars/procs.h"

namespace xbtest {

// Work areas holding one record each, with named fields; letters a..j and aliases name them.
class FakeAreas : public xb::AreaHook {
public:
    struct Area {
        std::string alias;
        std::vector<std::string> names;
        std::vector<xb::Value> values;
        uint64_t stamp = 1;
    };
    std::map<int, Area> areas;
    int current = 1;
    int fieldLookups = 0;

    void open(int n, std::string alias, std::vector<std::pair<std::string, xb::Value>> fields) {
        Area a;
        a.alias = std::move(alias);
        for (auto& [k, v] : fields) {
            a.names.push_back(k);
            a.values.push_back(v);
        }
        a.stamp = ++stamps_;
        areas[n] = std::move(a);
    }
    void close(int n) {
        areas.erase(n);
        ++stamps_;
    }

    int currentArea() const override { return current; }
    void selectArea(int a) override { current = a; }
    int areaOf(std::string_view alias) const override {
        if (alias.size() == 1 && alias[0] >= 'A' && alias[0] <= 'J') return alias[0] - 'A' + 1;
        if (alias.size() == 1 && alias[0] >= 'a' && alias[0] <= 'j') return alias[0] - 'a' + 1;
        for (auto& [n, a] : areas)
            if (a.alias == alias) return n;
        return 0;
    }
    uint64_t layoutStamp(int area) const override {
        auto it = areas.find(area);
        return it == areas.end() ? 0 : it->second.stamp;
    }
    int fieldIndex(int area, std::string_view name) const override {
        ++const_cast<FakeAreas*>(this)->fieldLookups;
        auto it = areas.find(area);
        if (it == areas.end()) return -1;
        for (size_t i = 0; i < it->second.names.size(); ++i)
            if (it->second.names[i] == name) return int(i);
        return -1;
    }
    xb::Value getField(int area, int index) override { return areas.at(area).values.at(size_t(index)); }
    void putField(int area, int index, const xb::Value& v) override { areas.at(area).values.at(size_t(index)) = v; }

private:
    uint64_t stamps_ = 100;
};

// A fresh run state for every test: no memvars, no error block, no tables, SET as at start.
class ExprTest : public ::testing::Test {
protected:
    void SetUp() override {
        xb::initRuntime();
        xb::clearMemvars();
        xb::setErrorBlock(nullptr);
        xb::setAreaHook(nullptr);
        xb::settings() = xb::Settings{};
    }
    void TearDown() override {
        xb::setErrorBlock(nullptr);
        xb::setAreaHook(nullptr);
        xb::clearMemvars();
        xb::settings() = xb::Settings{};
    }
};

// A value as a short text: the type letter, then what it holds ("N:2.50", "C:ab", "L:T").
inline std::string show(const xb::Value& v) {
    switch (v.type()) {
    case xb::Type::Nil:
        return "U";
    case xb::Type::Char:
        return "C:" + v.s();
    case xb::Type::Memo:
        return "M:" + v.s();
    case xb::Type::Num: {
        std::string s = xb::strNum(v.n(), 30, v.dec());
        return "N:" + s.substr(s.find_first_not_of(' '));
    }
    case xb::Type::Date:
        return "D:" + xb::dateToDtos(v.j());
    case xb::Type::Logic:
        return v.l() ? "L:T" : "L:F";
    case xb::Type::Array:
        return "A:" + std::to_string(v.a().items.size());
    case xb::Type::Block:
        return "B";
    }
    return "?";
}

inline std::string ev(const std::string& text) { return show(xb::evalText(text)); }

}  // namespace xbtest
