/*
 * Prints the workspace control's selection, or its whole text, through the shell's shared printer,
 * and runs Print Setup on that same printer. Before printing, empty lines left at the end of the
 * control by trailing carriage returns in the workspace text are deleted from the control's
 * document. Output goes through a separate QTextDocument set in a fixed monospaced font, so the
 * control's own formatting is not used.
 */
#include "desktop/workspace/WorkspacePrinting.h"

#include "core/Prompts.h"
#include "core/workspace/WorkspaceModel.h"
#include "desktop/shell/PlatformDialogs.h"
#include "desktop/shell/ShellRoutines.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

WorkspacePrinting::WorkspacePrinting(QPlainTextEdit* view, const WorkspaceModel& workspace,
                                     ShellRoutines& shell, PlatformDialogs& dialogs,
                                     Prompts& prompts, QWidget* window)
    : view_(view), workspace_(workspace), shell_(shell), dialogs_(dialogs), prompts_(prompts),
      window_(window) {}

int WorkspacePrinting::trailingCarriageReturns(const QString& text) {
    int count = 0;
    // Counts only the final unbroken run of '\r': "a\r\r" gives 2, and "a\r\n" gives 0.
    for (qsizetype i = text.size() - 1; i >= 0 && text[i] == u'\r'; --i)
        ++count;
    return count;
}

void WorkspacePrinting::removeTrailingCarriageReturns() {
    QPlainTextEdit* edit = view_;
    const int count = trailingCarriageReturns(workspace_.text());
    if (count == 0 || edit->document()->isEmpty())
        return;
    QTextCursor cursor(edit->document());
    cursor.movePosition(QTextCursor::End);
    // Deletes at most count line breaks, and only while the last block is empty, so no visible
    // text is removed.
    for (int i = 0; i < count && cursor.block().text().isEmpty() && cursor.position() > 0; ++i)
        cursor.deletePreviousChar();
}

void WorkspacePrinting::Print() {
    shell_.StopVoltageDisplay();
    QPrinter& printer = shell_.printer();
    // A cancelled printer dialog prints nothing.
    if (!dialogs_.askPrinter(window_, printer))
        return;
    removeTrailingCarriageReturns();

    const QTextCursor selection = view_->textCursor();
    QTextDocument doc;
    QFont font(QStringLiteral("Courier New"));
    font.setPointSizeF(9.75);
    font.setStyleHint(QFont::TypeWriter);
    doc.setDefaultFont(font);
    // Prints the selection if there is one, otherwise the whole control text.
    doc.setPlainText(selection.hasSelection() ? selection.selection().toPlainText()
                                              : view_->toPlainText());
    doc.print(&printer);
    if (printer.printerState() == QPrinter::Error) {
        // The message names the output file when printing to a file, otherwise the printer.
        const QString target =
            printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
        prompts_.show(QStringLiteral("The document could not be printed on %1.").arg(target),
                      Prompts::Icon::Information, Prompts::Buttons::Ok);
    }
}

void WorkspacePrinting::PrintSetup() {
    shell_.StopVoltageDisplay();
    dialogs_.askPrinter(window_, shell_.printer());
}
