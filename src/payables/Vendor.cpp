/*
 * Supplies the vendor's rules to the shared party code and to the vendor editor. Part of it is
 * description: static records of table names, field names and wording, built at first use and
 * handed out by reference. The rest works on the database: checkVendor() judges a row before it is
 * stored, vendorInvoiceCount() counts its invoices, and deleteVendor() leaves the decision and the
 * deleting to the core routine and words the refusal.
 */
#include "payables/Vendor.h"

#include "core/ContactForm.h"
#include "core/PartyNumbers.h"
#include "store/Database.h"
#include "store/Dataset.h"

namespace payables {

namespace {

    // Returns the first column of the first row. Without a row the result is an invalid QVariant,
    // which callers can test with isValid() or isNull() and which converts to 0.
    QVariant vendorValue(store::Database &db, const QString &sql, const QVariantList &binds = {})
    {
        store::Statement st = db.prepare(sql);
        st.bindAll(binds);
        return st.step() ? st.column(0) : QVariant();
    }

    // A lookup key that names something: not empty and not 0.
    std::optional<qint64> chosenVendorKey(const store::Dataset &row, const char *field)
    {
        const store::Field *f = row.fieldByName(QLatin1String(field));
        if (f->isNull() || f->asLargeInt() == 0)
            return std::nullopt;
        return f->asLargeInt();
    }

    // When the company row is missing or names no currency, CurrencyID is left alone, and
    // checkVendor() will ask for one before the row can be stored.
    void setVendorDefaults(store::Database &db, store::Dataset &row)
    {
        const QVariant currency
            = vendorValue(db, QStringLiteral("SELECT DefaultCurrencyID FROM Company LIMIT 1"));
        if (!currency.isNull() && currency.toLongLong() > 0)
            row.fieldByName(QStringLiteral("CurrencyID"))->setAsInteger(currency.toLongLong());
        row.fieldByName(QStringLiteral("Suspended"))->setAsBool(false);
    }

} // namespace

const core::PartyFamily &vendorFamily()
{
    // The initialiser goes by position, so the order of these names matters. The last entry is the
    // routine that fills in a new row.
    static const core::PartyFamily family { QStringLiteral("VendCtl"),
        QStringLiteral("NextVendorNo"), QStringLiteral("NextVendorID"), QStringLiteral("Vendor"),
        QStringLiteral("VendorNo"), QStringLiteral("VendorID"), &setVendorDefaults };
    return family;
}

const core::ContactFamily &vendorContactFamily()
{
    // Built once by the lambda because the wording is set member by member; a word not assigned
    // here keeps the default of ContactFamily.
    static const core::ContactFamily family = [] {
        core::ContactFamily f { QStringLiteral("frmVContact"), QStringLiteral("供应商联系人"),
            QStringLiteral("VContact"), QStringLiteral("VendorID"), QStringLiteral("frmVendor") };
        f.words.generalTab = QStringLiteral("概述");
        f.words.firstNameLabel = QStringLiteral("英文名字:");
        f.words.lastNameLabel = QStringLiteral("名字:");
        f.words.phone1Label = QStringLiteral("电话 1:");
        f.words.phone2Label = QStringLiteral("电话 2:");
        f.words.captionJoin = QStringLiteral(" 隶属于 ");
        f.words.newCaption = QStringLiteral("新联系人 隶属于 ");
        f.words.noNameRefusal = QStringLiteral("字段 '联系人名称' 必须属于数值");
        f.words.saveQuestion = QStringLiteral("需要保存变化吗?");
        f.words.wordWrapItem = QStringLiteral("Word Wrap");
        return f;
    }();
    return family;
}

std::optional<VendorRefusal> checkVendor(store::Database &db, const store::Dataset &vendor)
{
    // Trimming makes a number or name of blanks count as empty. Only the copy is trimmed, the row
    // keeps its text.
    const auto text = [&](const char *field) {
        return vendor.fieldByName(QLatin1String(field))->asString().trimmed();
    };
    if (text("VendorNo").isEmpty())
        return VendorRefusal { QStringLiteral("字段 '供应商编号' 必须输入数值"),
            QStringLiteral("VendorNo") };
    if (text("VendorName").isEmpty())
        return VendorRefusal { QStringLiteral("字段 '供应商名称' 必须输入数值"),
            QStringLiteral("VendorName") };
    // A null or 0 key is refused here as missing, so the lookup below runs only for a key that was
    // really entered.
    const std::optional<qint64> currency = chosenVendorKey(vendor, "CurrencyID");
    if (!currency)
        return VendorRefusal { QStringLiteral("字段 '货币' 必须输入数值"),
            QStringLiteral("CurrencyID") };
    // Selecting the constant 1 makes validity mean that the row exists, whatever its columns hold.
    if (!vendorValue(db, QStringLiteral("SELECT 1 FROM Currency WHERE CurrencyID = ? LIMIT 1"),
            { *currency })
             .isValid())
        return VendorRefusal { QStringLiteral("货币不存在"), QStringLiteral("CurrencyID") };
    return std::nullopt;
}

qint64 vendorInvoiceCount(store::Database &db, qint64 vendorId)
{
    // COUNT(*) yields a row even when nothing matches, so a vendor without invoices gives 0.
    return vendorValue(
        db, QStringLiteral("SELECT COUNT(*) FROM APInv\nWHERE VendorID=?"), { vendorId })
        .toLongLong();
}

QString vendorCurrencyLockedText()
{
    return QStringLiteral("货币不能改变... \r单据已经存在");
}

const core::PartyReferences &vendorReferences()
{
    // Also positional: the vendor's table and key come first, then the lists of tables that
    // core::deletePartyUnlessReferenced() works from. VBalance and VContact are removed with the
    // vendor, while a row in APInv or APCheq prevents the deletion.
    static const core::PartyReferences references { QStringLiteral("Vendor"),
        QStringLiteral("VendorID"), { QStringLiteral("VBalance"), QStringLiteral("VContact") },
        { QStringLiteral("APInv"), QStringLiteral("APCheq") },
        { QStringLiteral("IReceipt"), QStringLiteral("UnIReceipt") } };
    return references;
}

QString vendorRefusalText(const QString &number, const QString &name)
{
    return QStringLiteral("无法删除 '") + number + QStringLiteral(": ") + name + QStringLiteral("'")
        + QStringLiteral("...") + QLatin1Char('\r') + QStringLiteral("该供应商单据已经存在");
}

std::optional<QString> deleteVendor(store::Database &db, qint64 vendorId)
{
    // Number and name are read before the deletion is tried, as the refusal text needs them; for
    // an unknown key both stay empty.
    QString number, name;
    {
        // The inner block ends this statement before the deletion begins its own work on the same
        // database.
        store::Statement st = db.prepare(
            QStringLiteral("SELECT VendorNo, VendorName FROM Vendor WHERE VendorID = ?"));
        st.bind(1, vendorId);
        if (st.step()) {
            number = st.column(0).toString();
            name = st.column(1).toString();
        }
    }
    // True means the vendor is still referenced and was kept.
    if (core::deletePartyUnlessReferenced(db, vendorReferences(), vendorId))
        return vendorRefusalText(number, name);
    return std::nullopt;
}

} // namespace payables
