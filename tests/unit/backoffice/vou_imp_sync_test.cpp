// The voucher import's disk syncs: one a row, as saving a voucher takes one, however many tables
// the row's log entry, voucher and settlement write.
#include <gtest/gtest.h>

#include <cstdint>

#include "backoffice/imports.h"
#include "backoffice/vou_imp.h"
#include "runtime/dbf/dbf.h"
#include "support/demo_firm.h"

namespace {

class VouImpSyncs : public kxtest::DemoFirm {};

TEST_F(VouImpSyncs, EachRowTakesOneDiskSync) {
    open("master");
    open("trans");
    kx::ImportFormat format;
    kx::ImportMapping mapping;
    ASSERT_TRUE(kx::readImportFormat("B", format));
    ASSERT_TRUE(kx::readMapping(kx::mappingKey(format, "16"), mapping));
    const xb::DiskSyncCounts before = xb::diskSyncCounts();
    const kx::VoucherImport r =
        kx::importVouchers(format, mapping, (root / "d" / "csvfiles" / "a0001.csv").string(), "A0001", "A");
    const xb::DiskSyncCounts after = xb::diskSyncCounts();
    ASSERT_EQ(r.refusal, "");
    EXPECT_EQ(r.imported, 3u);
    // A row (posted or refused) one sync; the file's claim in the log one more.
    const uint64_t syncs = (after.files - before.files) + (after.fileSystems - before.fileSystems);
    EXPECT_LE(syncs, r.rows + 1);
}

}  // namespace
