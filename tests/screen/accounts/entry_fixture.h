// The party books with the accounts procedures registered and every voucher right granted, for
// the tests of the voucher entry.
#pragma once

#include "accounts/procs.h"
#include "unit/accounts/settlement_fixture.h"

namespace kxtest {

class EntryBooks : public PartyBooks {
protected:
    void SetUp() override {
        PartyBooks::SetUp();
        if (HasFatalFailure()) return;
        kx::registerAccountsProcs();
        for (const xb::Var* v : {&kx::rs::Z_ADD, &kx::rs::Z_CHG, &kx::rs::Z_DEL}) v->setPublic(xb::Value::str("Y"));
        for (const xb::Var* v : {&kx::rs::Z_DATE1, &kx::rs::Z_DATE2, &kx::rs::Z_VOU}) v->setPublic(xb::Value::str(""));
    }
};

}  // namespace kxtest
