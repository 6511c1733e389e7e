#pragma once

#include <QDate>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace vx::store { class Database; }

namespace vx::frame {

class ActionRunner;
class Page;
class Prompter;
struct HistoryEntry;

// Menu items and bar links whose state the pages set.
enum class Command {
    NewFile, OpenFile, CloseFile, Password, SaveAs, Backups, Import, SaveHtml, SaveBmp, Print, Exit,
    SavePdf, SaveCsv, // follow SaveHtml; CSV only on a page that has a table for it
    GoHome, GoMoney, GoLoans, GoPlan, GoReports,
    Currencies, IncomeKinds, ExpenseKinds,
    Help, Online, About,
    BarMoney, BarLoans, BarPlan, BarReports,
    GoBudget, BarBudget,
    Preview, // follows Print: the document of a page that prints, in the preview window
};

// Which copy of a page's document is wanted: its own left menu's "Сохранить как HTML" or
// "Печать", or the frame's File menu.
enum class DocumentUse { Save, Print, FileMenu };
enum class ExportFormat { Html, Pdf, Csv };

// What a page may ask of the frame around it.
class Frame {
public:
    virtual ~Frame() = default;
    virtual store::Database* database() = 0; // null while no file is open
    virtual Prompter& prompter() = 0;
    virtual ActionRunner& actions() = 0;
    virtual QDate today() const = 0;

    // Forward navigation to a page key, with the entry's title where the key takes one.
    virtual void navigate(const QString& key, const QString& title = QString()) = 0;
    virtual bool hasPage(const QString& key) const = 0;
    // Reference books and editors opened modally from pages and menus.
    virtual bool hasDialog(const QString& key) const = 0;
    virtual void openDialog(const QString& key) = 0;

    virtual void setCommandEnabled(Command command, bool enabled) = 0;
    virtual void setPageTitle(const QString& title) = 0; // Label2
    virtual void setHomeActive(bool active) = 0;         // the Home picture and its caption

    // The page kept hidden behind the current one (the report catalogue behind the report page),
    // else null.
    virtual Page* pageBehind() const = 0;
    // The page shown, once a navigation has built it; null before the first.
    virtual Page* currentPage() const = 0;
    // True while the current page is being built for Back or Forward rather than a new visit.
    virtual bool isHistoryStep() const = 0;

    virtual void requestNewFile() = 0;
    virtual void requestOpenFile() = 0;
    // Builds the current page afresh from the file.
    virtual void reloadPage() = 0;
    // Leaves the history holding the home page and the page now shown, which stays current.
    virtual void resetHistoryToCurrent() = 0;

    // Writes the document to output.htm and shows it in the preview window pr.
    virtual void previewDocument(const QString& html) = 0;
    // Asks where to save, offering name, and writes the document (HTML in Windows-1251, or PDF
    // with the page set-up in force) or the CSV table (UTF-8). A cancelled dialog does nothing.
    virtual void exportDocument(const QString& content, ExportFormat format, const QString& name) = 0;
};

// A page shows one view of the open file; the frame makes it afresh on every navigation.
class Page : public QWidget {
    Q_OBJECT
public:
    Page(Frame& frame, QWidget* parent = nullptr) : QWidget(parent), m_frame(frame) {}
    // Re-reads the file and refills the page.
    virtual void refr() = 0;

    // The page as an HTML document, made from what it shows now; nothing on a page without one.
    virtual std::optional<QString> document(DocumentUse use) const;
    // Its table for a spreadsheet (CSV), on pages that have one.
    virtual bool hasCsv() const { return false; }
    virtual QString csv() const { return {}; }
    // The file name the save dialogs offer, without an extension.
    virtual QString documentName() const { return windowTitle(); }
    // The File menu's "Печать...", "Сохранить как HTML/PDF/CSV..." on this page; by default
    // on document(DocumentUse::FileMenu) and csv(). A page with other views overrides it.
    virtual void fileCommand(Command command);
    // The help page's section about this page (its anchor), for F1; empty: the one its key names.
    virtual QString helpSection() const { return {}; }
    // The left menu's "Сохранить как HTML" (print false) and "Печать" (print true).
    void exportFromMenu(bool print);

protected:
    Frame& m_frame;
};

using PageFactory = std::function<Page*(Frame&, const HistoryEntry&)>;
using DialogRunner = std::function<void(Frame&, QWidget* parent)>;

} // namespace vx::frame
