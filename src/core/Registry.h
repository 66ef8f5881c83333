#pragma once
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

class QWidget;

namespace core {

// Makes one of a module's windows. The window is made without a parent (the forms registry finds
// it again and gives it the main window as owner) and bears the form name it was registered
// under as its object name; it is not shown yet. May throw: the caller's error boundary reports
// it.
using WindowFactory = std::function<QWidget *()>;

// Opens the editor of one document, given the document's key, and shows it.
using DocumentOpener = std::function<void(qint64 key)>;

// A history row as the registry reads it: the value of the field named, nothing when the row has
// no such field or it is empty (0 is a value like any other).
using RowFields = std::function<std::optional<qint64>(const QString &field)>;

// What a registration hands back: while it lives, the window or opener stays registered; it
// withdraws it when destroyed (or by withdraw()). A later registration under the same name
// replaces the entry, and the earlier handle then withdraws nothing. Move-only; an empty handle
// withdraws nothing.
class Registration
{
public:
    Registration() = default;
    // A handle that runs `withdraw` once, when it is destroyed or withdrawn.
    explicit Registration(std::function<void()> withdraw)
        : withdraw_(std::move(withdraw))
    { }
    ~Registration() { withdraw(); }
    Registration(Registration &&other) noexcept
        : withdraw_(std::exchange(other.withdraw_, {}))
    { }
    Registration &operator=(Registration &&other) noexcept
    {
        if (this != &other) {
            withdraw();
            withdraw_ = std::exchange(other.withdraw_, {});
        }
        return *this;
    }
    Registration(const Registration &) = delete;
    Registration &operator=(const Registration &) = delete;

    void withdraw()
    {
        if (const std::function<void()> undo = std::exchange(withdraw_, {}))
            undo();
    }

private:
    std::function<void()> withdraw_;
};

// Where modules offer their windows and document editors, so that the rooms below them (the
// histories) and the shell open them without linking to the module. A module registers its
// windows and openers once at start-up and keeps the handles (core::ModuleContext keeps them for
// it); what nobody registered is simply not available. The registry outlives every handle.
class Registry
{
public:
    // Window factories by form name ("frmVendors"); names compare without regard to letter
    // case, as the search for an open window does. A second registration replaces the first.
    [[nodiscard]] Registration registerWindow(const QString &formName, WindowFactory make);
    bool hasWindow(QStringView formName) const;
    // A new window made by the registered factory; nullptr when none is registered.
    QWidget *createWindow(QStringView formName) const;

    // Document openers by the posting words that mark the document's rows in the histories
    // (source and type, compared exactly; a history that has only one word passes an empty
    // type). A second registration replaces the first.
    [[nodiscard]] Registration registerDocumentOpener(
        const QString &source, const QString &type, DocumentOpener open);
    bool hasDocumentOpener(const QString &source, const QString &type) const;
    // Runs the opener for `key` and returns true; false (and nothing happens) when no opener is
    // registered for the words. The opener's exceptions pass through.
    bool openDocument(const QString &source, const QString &type, qint64 key) const;

    // Where two families share their posting words (customer and retail receipts both write
    // "销售"/"收款" and number their keys in separate series), an opener registered with the
    // party field its rows name ("CustomerID", "BuyerID") opens only rows that name it. A second
    // registration of the same words and field replaces the first.
    [[nodiscard]] Registration registerDocumentOpener(
        const QString &source, const QString &type, const QString &partyField, DocumentOpener open);
    // The opener for a history row: among those of the words, the one whose party field the row
    // names (the first by field name when it names several), else the one registered without a
    // party field; it runs for `key` and true is returned. False (and nothing happens) when none
    // fits.
    bool openDocument(
        const QString &source, const QString &type, const RowFields &row, qint64 key) const;

    void clear();

private:
    struct Caseless
    {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const
        {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        }
    };
    template <class Value> struct Entry
    {
        Value value;
        quint64 serial = 0; // which registration made it
    };
    std::map<QString, Entry<WindowFactory>, Caseless> windows_;
    // By source, type and party field (empty: any row).
    using OpenerKey = std::tuple<QString, QString, QString>;
    std::map<OpenerKey, Entry<DocumentOpener>> openers_;
    const DocumentOpener *findOpener(
        const QString &source, const QString &type, const RowFields *row) const;
    quint64 serial_ = 0;
};

// The program's one registry.
Registry &registry();

} // namespace core
