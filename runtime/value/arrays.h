// Array functions of the xBase runtime. Arrays are shared by reference; positions are 1-based.
// Functions that take a block call it through CodeBlock::call; what the block raises passes
// through.
#pragma once

#include <vector>

#include "runtime/value/value.h"

namespace xb {

// The most elements ARRAY() and ASIZE() make: a size no program means (a wrong number in stored
// text) must not take all memory.
constexpr double kMaxArrayCells = 16e6;

// ARRAY(n1 [, n2 ...]): nested arrays of NILs.
Value arrayNew(const std::vector<long>& dims);
// AADD(a, v): appends v and returns it.
Value aadd(const Value& a, const Value& v);
// ASIZE(a, n): grows with NILs or cuts; returns a.
Value asize(const Value& a, long n);
// ADEL(a, pos): removes element pos, shifting the rest left and leaving NIL last; returns a.
Value adel(const Value& a, long pos);
// AINS(a, pos): shifts elements from pos right (the last is lost) and puts NIL at pos.
Value ains(const Value& a, long pos);
// ASCAN(a, what [, start [, count]]): the first position whose element equals what under the =
// rule (reading SET EXACT), or, when what is a block, for which the block answers .T.; 0 if none.
long ascan(const Value& a, const Value& what, long start = 1, long count = -1);
// AEVAL(a, block [, start [, count]]): calls block(element, position) for each; returns a.
Value aeval(const Value& a, const Value& block, long start = 1, long count = -1);
// ASORT(a [, start [, count [, block]]]): ascending by the < rule of values (numbers, text, dates,
// logicals; other kinds after them), or by block(x, y) answering .T. when x goes first. Stable.
Value asort(const Value& a, long start = 1, long count = -1, const Value& block = Value());
// ACOPY(src, dst [, start [, count [, dstStart]]]): copies elements; returns dst.
Value acopy(const Value& src, const Value& dst, long start = 1, long count = -1, long dstStart = 1);
// ACLONE(a): a deep copy (nested arrays copied too).
Value aclone(const Value& a);

}  // namespace xb
