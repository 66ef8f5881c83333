#pragma once
#include <QString>
#include <QStringView>

#include <functional>
#include <map>

class QWidget;

namespace core {

// Makes one of a module's windows. The window is made without a parent (the forms registry finds
// it again and gives it the main window as owner) and bears the form name it was registered
// under as its object name; it is not shown yet. May throw: the caller's error boundary reports
// it.
using WindowFactory = std::function<QWidget *()>;

// Opens the editor of one document, given the document's key, and shows it.
using DocumentOpener = std::function<void(qint64 id)>;

// Where modules offer their windows and document editors, so that the rooms below them (the
// histories) and the shell open them without linking to the module. A module registers its
// windows and openers once at start-up; what nobody registered is simply not available.
class Registry
{
public:
    // Window factories by form name ("frmVendors"); names compare without regard to letter
    // case, as the search for an open window does. A second registration replaces the first.
    void registerWindow(const QString &formName, WindowFactory make);
    void unregisterWindow(QStringView formName);
    bool hasWindow(QStringView formName) const;
    // A new window made by the registered factory; nullptr when none is registered.
    QWidget *createWindow(QStringView formName) const;

    // Document openers by the posting words that mark the document's rows in the histories
    // (source and type, compared exactly; a history that has only one word passes an empty
    // type). A second registration replaces the first.
    void registerDocumentOpener(const QString &source, const QString &type, DocumentOpener open);
    void unregisterDocumentOpener(const QString &source, const QString &type);
    bool hasDocumentOpener(const QString &source, const QString &type) const;
    // Runs the opener for `id` and returns true; false (and nothing happens) when no opener is
    // registered for the words. The opener's exceptions pass through.
    bool openDocument(const QString &source, const QString &type, qint64 id) const;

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
    std::map<QString, WindowFactory, Caseless> windows_;
    std::map<std::pair<QString, QString>, DocumentOpener> openers_;
};

// The program's one registry.
Registry &registry();

} // namespace core
