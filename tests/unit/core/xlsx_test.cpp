// The first sheet of a workbook read as delimited lines.
#include <gtest/gtest.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <filesystem>
#include <string>

#include "core/xlsx.h"

namespace {

std::filesystem::path xlsxTestDir() {
    const std::filesystem::path d = std::filesystem::temp_directory_path() / ("kx_xlsx_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
}

TEST(Xlsx, FirstSheetReadAsLines) {
    const std::filesystem::path book = xlsxTestDir() / "stmt.xlsx";
    lxw_workbook* wb = workbook_new(book.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Statement");
    workbook_add_worksheet(wb, "Other");  // never read
    lxw_format* dmy = workbook_add_format(wb);
    format_set_num_format(dmy, "dd/mm/yyyy");
    lxw_format* builtIn = workbook_add_format(wb);
    format_set_num_format_index(builtIn, 14);
    worksheet_write_string(ws, 0, 0, "Date", nullptr);
    worksheet_write_string(ws, 0, 1, "Narration", nullptr);
    worksheet_write_string(ws, 0, 2, "Amount", nullptr);
    lxw_datetime jan11 = {2027, 1, 11, 0, 0, 0};
    worksheet_write_datetime(ws, 1, 0, &jan11, dmy);
    worksheet_write_string(ws, 1, 1, "NEFT SHREE GANESH, INV 12", nullptr);
    worksheet_write_number(ws, 1, 2, 5000, nullptr);
    worksheet_write_number(ws, 1, 4, 0.0000125, nullptr);  // column D left out
    lxw_datetime feb29 = {2024, 2, 29, 0, 0, 0};
    worksheet_write_datetime(ws, 2, 0, &feb29, builtIn);
    worksheet_write_string(ws, 2, 1, "SAY \"HI\"", nullptr);
    worksheet_write_formula_num(ws, 2, 2, "=C2*2", nullptr, 10000);
    worksheet_write_number(ws, 3, 2, 123456789012.5, nullptr);
    lxw_datetime feb28 = {1900, 2, 28, 0, 0, 0};
    worksheet_write_datetime(ws, 3, 0, &feb28, dmy);
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);

    std::string text, error;
    ASSERT_TRUE(kx::xlsxSheetText(book, ',', text, error)) << error;
    EXPECT_EQ(text,
              "Date,Narration,Amount\n"
              "11/01/2027,\"NEFT SHREE GANESH, INV 12\",5000,,0.0000125\n"
              "29/02/2024,\"SAY \"\"HI\"\"\",10000\n"
              "28/02/1900,,123456789012.5\n");
    ASSERT_TRUE(kx::xlsxSheetText(book, ';', text, error)) << error;
    const size_t second = text.find('\n') + 1;
    EXPECT_EQ(text.substr(second, text.find('\n', second) - second),
              "11/01/2027;NEFT SHREE GANESH, INV 12;5000;;0.0000125");
}

TEST(Xlsx, NoWorkbookIsTold) {
    const std::filesystem::path bad = xlsxTestDir() / "plain.xlsx";
    {
        FILE* f = std::fopen(bad.c_str(), "w");
        std::fputs("a,b\n", f);
        std::fclose(f);
    }
    std::string text, error;
    EXPECT_FALSE(kx::xlsxSheetText(bad, ',', text, error));
    EXPECT_EQ(error, "Not a workbook: plain.xlsx");
    EXPECT_FALSE(kx::xlsxSheetText(xlsxTestDir() / "missing.xlsx", ',', text, error));
}

}  // namespace
