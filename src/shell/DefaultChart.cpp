/*
 * Holds the starting chart of accounts as a constant table and turns it into a list when a new
 * company is set up. Identifiers are not stored in the table: defaultChart counts them up from the
 * row positions. Inserting, removing or moving a row therefore shifts the accounts behind it away
 * from the constants in defaultAccount, so a new row belongs at the end.
 */
#include "shell/DefaultChart.h"

#include <iterator>

namespace shell {

namespace {

    struct Row
    {
        const char *number;
        const char *name; // nullptr: the bank's name
        int type;
    };

    // Listed in identifier order: the identifier is the position plus one.
    constexpr Row chart[] = {
        { "1006", nullptr, 1 },
        { "1112", "应收账款", 1 },
        { "2032", "应付账款", 2 },
        { "4000", "销售收入", 3 },
        { "4999", "现金折扣", 3 },
        { "9030", "进货折扣", 4 },
        { "1113", "应收外汇兑换", 1 },
        { "1200", "库存商品", 1 },
        { "1721", "设备", 1 },
        { "1821", "设备折旧累计", 2 },
        { "2034", "应付外汇兑换", 2 },
        { "2040", "应付营业税", 2 },
        { "2050", "应付所得税", 2 },
        { "3110", "未分配利润", 5 },
        { "3111", "工资", 4 },
        { "5000", "销售费用", 4 },
        { "5110", "汽车用品", 4 },
        { "5111", "办公用品", 4 },
        { "5112", "特快专递", 4 },
        { "5113", "电话费", 4 },
        { "5114", "邮资", 4 },
        { "5115", "银行收费", 4 },
        { "5116", "餐饮招待费", 4 },
        { "5117", "差旅费", 4 },
        { "5118", "专家酬金", 4 },
        { "5119", "商业税和执照费", 4 },
        { "5120", "慈善捐款", 4 },
        { "5121", "课程和培训", 4 },
        { "5122", "会费和会员资格", 4 },
        { "5123", "报刊和书籍", 4 },
        { "5124", "广告和赠品", 4 },
        { "6000", "营业场所租金", 4 },
        { "6001", "内部商业耗费", 4 },
        { "6002", "电费", 4 },
        { "6003", "保险费", 4 },
        { "6004", "水费", 4 },
        { "6005", "财产税", 4 },
        { "7121", "设备折旧", 4 },
        { "7130", "盈利/亏损 资产配置", 4 },
        { "7820", "其他收入和费用", 4 },
        { "9020", "盈利/亏损 外汇", 4 },
        { "9025", "坏帐", 4 },
        { "9075", "所得税", 4 },
        { "9078", "现金", 1 },
    };

    // Stops the build when the number of rows changes, but two rows that swapped places still pass
    // and would silently exchange their identifiers.
    static_assert(std::size(chart) == 44);

} // namespace

std::vector<DefaultAccount> defaultChart(const QString &bankName)
{
    std::vector<DefaultAccount> accounts;
    accounts.reserve(std::size(chart));
    int id = 0;
    for (const Row &row : chart) {
        // The increment comes before the use, so the first row gets 1 and 库存商品, in eighth place,
        // gets 8, the value of defaultAccount::stock.
        accounts.push_back({ ++id, QString::fromLatin1(row.number),
            row.name ? QString::fromUtf8(row.name) : bankName, row.type });
    }
    return accounts;
}

} // namespace shell
