/*
 * Drives the main window against a sample directory server to check how binary values and
 * attributes outside the attribute list are shown, saved, replaced and cleared, with the
 * `ldapsearch` tool as an independent witness for the bytes. One configuration folder and one
 * server serve the whole run, while QUOR.INI is rewritten before every test so that choices saved
 * by one do not reach the next. A test puts its settings in place, builds a CShell, finds an entry
 * by name and then works through commands, clicks and the edit form. Qt Test runs the slots in
 * declaration order, and the modify test leaves Ada Bild without her photo, so tests that need the
 * photo must stand before it.
 */
#include "app/CMainFrame.h"
#include "app/CommandIds.h"
#include "doc/CQuorDoc.h"
#include "gui/support/CModalAnswerer.h"
#include "gui/support/DirectoryTestSupport.h"
#include "gui/support/ShellTestSupport.h"
#include "gui/support/ViewTestSupport.h"
#include "panes/CEditEntryView.h"
#include "panes/CEntryView.h"
#include "support/CSampleDirectory.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace CommandIds;
using viewtest::DrawnTexts;

namespace {

// The name the direct directory checks use; the window reaches the same entry by finding "ada
// bild,bilder,vsk,se".
const QString kAda = QStringLiteral("cn=Ada Bild,ou=Bilder,o=VSK,c=SE");

// A file that can't be opened gives the same empty array as an empty file, so a caller that
// compares contents must also make sure there are some.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Stays a void function because QVERIFY and QCOMPARE return without a value when they fail. The
// file is closed on return, so a reader started afterwards finds all the bytes.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The values of type as `ldapsearch -t` writes them to files, in its order.
QList<QByteArray> LdapsearchValues(const CSampleDirectory& dir, const QString& dn, const QString& type)
{
    // The folder and the value files in it vanish when this function returns, so the values are
    // read into memory before that.
    QTemporaryDir files;
    QByteArray output;
    // Without ldif-wrap=no a long file name could be folded onto a second line, and the parsing
    // below would get only part of the path. The base scope keeps children of the entry out of the
    // result.
    const int code = RunLdapTool(
        QStringLiteral("ldapsearch"), QString::fromStdString(dir.Password()),
        {QStringLiteral("-x"), QStringLiteral("-LLL"), QStringLiteral("-o"), QStringLiteral("ldif-wrap=no"),
         QStringLiteral("-t"), QStringLiteral("-T"), files.path(), QStringLiteral("-H"),
         QString::fromStdString(dir.Url()), QStringLiteral("-D"), QString::fromStdString(dir.BindDN()),
         QStringLiteral("-b"), dn, QStringLiteral("-s"), QStringLiteral("base"), QStringLiteral("(objectClass=*)"),
         type},
        &output);
    // QVERIFY can't be used in a function that returns a value. qFail only records the failure, so
    // control goes on and whatever output there is still gets parsed.
    if (code != 0)
        QTest::qFail(qPrintable(QStringLiteral("ldapsearch ended with %1").arg(code)), __FILE__, __LINE__);
    QList<QByteArray> values;
    const QByteArray prefix = type.toLatin1() + ":< file://";
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith(prefix))
            values << ReadBytes(QString::fromLocal8Bit(line.mid(prefix.size())));
    return values;
}

// A JPEG of one colour.
QByteArray MakeJpeg(QSize size, const QColor& colour)
{
    // The format is named in the save call because a buffer has no file suffix to tell it.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// The labels of the entry pane's values, on screen or scrolled off it.
QStringList ShownLabels(CEntryView& view)
{
    // Paints at once instead of queuing an update, so that the spots read next belong to what the
    // pane shows now.
    view.viewport()->repaint();
    QStringList labels;
    // There is a spot for each value, so an attribute with three values would give its label three
    // times without the check.
    for (const auto& spot : view.GetValueSpots())
        if (!labels.contains(QString::fromStdString(spot->m_strLabel)))
            labels << QString::fromStdString(spot->m_strLabel);
    return labels;
}

// The texts the entry pane draws with the lines of type's first value (with
// or without options) at its top.
QStringList TextsAt(CEntryView& view, const std::string& type)
{
    view.viewport()->repaint();
    // The scroll range follows the paint.
    QCoreApplication::processEvents();
    // The type is compared without its options and without regard to case:
    // "userCertificate;binary" is cut at position 15 to "userCertificate". With no semicolon find
    // gives npos and substr keeps the whole type.
    for (const auto& spot : view.GetValueSpots())
        if (CompareNoCase(spot->m_strType.substr(0, spot->m_strType.find(';')), type) == 0) {
            // The scroll bar clamps the position to its range, so a value near the end may appear
            // below the top of the pane but is still scrolled into view.
            view.verticalScrollBar()->setValue(spot->m_rect.top());
            break;
        }
    return DrawnTexts(view.viewport());
}

// Without a selected entry the answer is false for every type, so a check that a type is absent
// says something only beside one that finds another type in the same entry.
bool HoldsType(const CQuorDoc& doc, const char* type)
{
    const CEntry* entry = doc.GetSelectedEntry();
    return entry != nullptr && entry->FindAttribute(type) != nullptr;
}

} // namespace

// The window's side of binary values and of every attribute, against the
// sample server with the people of sample/binary.ldif.
class TestBinaryValues : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void viewChoicesAreKeptAndReachTheSession();
    void saveValueAsWritesTheBytesLdapsearchWrites();
    void aCertificateOfTheDirectoryShowsItsSubject();
    void modifyReplacesAndClearsAPhotoByteForByte();
    void aFileOver16MBIsRefused();

private:
    // Rewrites QUOR.INI with the server's address and port. The text in extra lands in the
    // [Configuration] section and must be whole lines, each ended by a newline. A window has to be
    // built after this call to start from these settings.
    void UseSettings(const QString& extra);
    // Finds Ada Bild and selects the first value of type in the entry pane.
    void SelectValue(CShell& shell, const std::string& type);
    // Modify of Ada Bild; the form's photo row.
    CEditEntryView* StartModify(CShell& shell, CModalAnswerer& answerer, int& row);

    // Holds the configuration, QUOR.INI, the LDIF data and the files the tests save or choose. It
    // is declared before the server, so the folder outlives it on destruction.
    QTemporaryDir m_dir;
    QString m_configDir;
    // Made in initTestCase, as its data file has to be written first. Changes a test makes to the
    // directory stay for the tests after it.
    std::unique_ptr<CSampleDirectory> m_pServer;
};

void TestBinaryValues::initTestCase()
{
    QVERIFY(m_dir.isValid());
    UseShippedConfig(m_dir.path(), m_configDir);
    // An administrator's configuration that keeps the photo and offers it in
    // the Employee's form (the shipped one drops it).
    QFile attrib(m_configDir + QStringLiteral("/attrib.cfg"));
    QVERIFY(attrib.open(QIODevice::ReadOnly));
    QByteArray table = attrib.readAll();
    attrib.close();
    // QByteArray::replace does nothing when the text isn't found. Checking first makes a changed
    // table fail here, not as a puzzling missing photo in a later test.
    QVERIFY(table.contains("jpeg:file"));
    table.replace("jpeg:file", "Binary");
    WriteBytes(m_configDir + QStringLiteral("/attrib.cfg"), table);
    QFile templates(m_configDir + QStringLiteral("/templ.cfg"));
    QVERIFY(templates.open(QIODevice::ReadOnly));
    QByteArray rows = templates.readAll();
    templates.close();
    QVERIFY(rows.contains("preferredLanguage=sv\n"));
    // The newline in the search text makes it match only where the row ends after "sv"; jpegPhoto
    // then becomes a row of its own right below.
    rows.replace("preferredLanguage=sv\n", "preferredLanguage=sv\njpegPhoto\n");
    WriteBytes(m_configDir + QStringLiteral("/templ.cfg"), rows);

    const QString data = m_dir.filePath(QStringLiteral("data.ldif"));
    // LDIF separates records by an empty line. The added newline makes one when the first file
    // ends in a single newline, so its last record doesn't run into the first of binary.ldif.
    WriteBytes(data, ReadBytes(QStringLiteral(QUOR_SOURCE_DIR "/sample/sample.ldif")) + "\n" +
                         ReadBytes(QStringLiteral(QUOR_SOURCE_DIR "/sample/binary.ldif")));
    m_pServer = std::make_unique<CSampleDirectory>(data.toStdString());
    QVERIFY2(m_pServer->IsRunning(), m_pServer->ErrorText().c_str());
}

void TestBinaryValues::init()
{
    // Also wipes the view choices that a window of the test before may have saved.
    UseSettings(QString());
}

void TestBinaryValues::UseSettings(const QString& extra)
{
    // Each arg call fills the lowest-numbered marker left, so the port has to come before extra.
    // Port 3890 and "showAllAttributes=1\n" give "port=3890\nshowAllAttributes=1\n".
    WriteBytes(m_dir.filePath(QStringLiteral("QUOR.INI")),
               QStringLiteral("[Configuration]\nserver=127.0.0.1\nport=%1\n%2")
                   .arg(m_pServer->Port())
                   .arg(extra)
                   .toUtf8());
}

void TestBinaryValues::SelectValue(CShell& shell, const std::string& type)
{
    CEntryView* view = shell.frame.GetEntryView();
    QVERIFY(view);
    view->viewport()->repaint();
    const CEntryView::CValueSpot* spot = nullptr;
    // The type must match exactly here, with its case and options, unlike in TextsAt.
    for (const auto& candidate : view->GetValueSpots())
        if (candidate->m_strType == type && candidate->m_nIndex == 0 && spot == nullptr)
            spot = candidate.get();
    QVERIFY2(spot, type.c_str());
    // Spots are in the coordinates of the whole content, clicks in those of the viewport. A spot
    // centred at y 500 with the pane scrolled by 120 is clicked at y 380.
    const QPoint scroll(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, spot->m_rect.center() - scroll);
    // Asks the document, not the pane, so the click is known to have reached the selection that
    // the commands work from.
    QVERIFY(shell.doc.IsValueSelected(type, 0));
}

void TestBinaryValues::viewChoicesAreKeptAndReachTheSession()
{
    const QString ini = m_dir.filePath(QStringLiteral("QUOR.INI"));
    {
        // This window is gone before the settings are rewritten below, so the second one is a real
        // new start.
        CShell shell;
        CMainFrame& f = shell.frame;
        QVERIFY(!f.GetAction(kShowAllAttributes)->isChecked());
        QVERIFY(!f.GetAction(kShowOperational)->isChecked());
        FindName(shell, QStringLiteral("ada bild,bilder,vsk,se"));
        QCOMPARE(int(shell.doc.m_nEntries), 1);
        // The attribute list alone: the car licence is in no list.
        QVERIFY(HoldsType(shell.doc, "cn"));
        QVERIFY(!HoldsType(shell.doc, "carLicense"));

        Run(f, kShowAllAttributes);
        // The choice has to be stored as soon as the command has run, not only when the window
        // closes.
        QCOMPARE(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("Configuration/showAllAttributes")).toInt(),
                 1);
        // The name is found again after each change of a choice, so that the checks look at an
        // entry read under the new choice.
        FindName(shell, QStringLiteral("ada bild,bilder,vsk,se"));
        QVERIFY2(HoldsType(shell.doc, "carLicense"), qPrintable(Messages(shell.doc)));
        QVERIFY(HoldsType(shell.doc, "jpegPhoto"));
        // Showing all attributes doesn't include the operational ones; they have a choice of their
        // own.
        QVERIFY(!HoldsType(shell.doc, "createTimestamp"));
        QVERIFY(TextsAt(*f.GetEntryView(), "carLicense").contains(QStringLiteral("ABC 123")));

        Run(f, kShowOperational);
        QCOMPARE(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("Configuration/showOperational")).toInt(),
                 1);
        FindName(shell, QStringLiteral("ada bild,bilder,vsk,se"));
        QVERIFY(HoldsType(shell.doc, "createTimestamp"));
        QVERIFY(ShownLabels(*f.GetEntryView()).contains(QStringLiteral("createTimestamp")));

        Run(f, kShowAllAttributes);
        QCOMPARE(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("Configuration/showAllAttributes")).toInt(),
                 0);
        FindName(shell, QStringLiteral("ada bild,bilder,vsk,se"));
        // Turning one choice off must leave the other as it was, hence the pair of checks.
        QVERIFY(!HoldsType(shell.doc, "carLicense"));
        QVERIFY(HoldsType(shell.doc, "createTimestamp"));
    }
    // The next start takes the choices from the settings, menu and pane alike.
    UseSettings(QStringLiteral("showAllAttributes=1\nshowOperational=0\n"));
    CShell shell;
    // The two settings have opposite values, so a mix-up between them would show.
    QVERIFY(shell.frame.GetAction(kShowAllAttributes)->isChecked());
    QVERIFY(!shell.frame.GetAction(kShowOperational)->isChecked());
    FindName(shell, QStringLiteral("ada bild,bilder,vsk,se"));
    QVERIFY(HoldsType(shell.doc, "carLicense"));
    QVERIFY(!HoldsType(shell.doc, "createTimestamp"));
    const QStringList labels = ShownLabels(*shell.frame.GetEntryView());
    QVERIFY2(labels.contains(QStringLiteral("carLicense")), qPrintable(labels.join(QLatin1Char('|'))));
    QVERIFY(!labels.contains(QStringLiteral("createTimestamp")));
}

void TestBinaryValues::saveValueAsWritesTheBytesLdapsearchWrites()
{
    UseSettings(QStringLiteral("showAllAttributes=1\n"));
    CShell shell;
    CMainFrame& f = shell.frame;
    FindName(shell, QStringLiteral("ada bild,bilder,vsk,se"));
    QCOMPARE(int(shell.doc.m_nEntries), 1);
    // With nothing selected there is no value to save. The command states are refreshed explicitly
    // before they are looked at.
    f.UpdateCommandUI();
    QVERIFY(!f.GetAction(kSaveValueAs)->isEnabled());
    SelectValue(shell, "jpegPhoto");
    QVERIFY(f.GetAction(kSaveValueAs)->isEnabled());

    const QString path = m_dir.filePath(QStringLiteral("saved.jpg"));
    CModalAnswerer answerer;
    // The answer is queued before the command runs, because the file dialog is modal and the
    // command doesn't return until it has been closed.
    answerer.Expect(CModalAnswerer::ChooseFile(path));
    Run(f, kSaveValueAs);
    QVERIFY(answerer.Unexpected().isEmpty());
    const QList<QByteArray> expected = LdapsearchValues(*m_pServer, kAda, QStringLiteral("jpegPhoto"));
    QCOMPARE(expected.size(), 1);
    // Guards the comparison below: two files that couldn't be read would both come back empty and
    // compare equal.
    QVERIFY(expected[0].size() > 100);
    QCOMPARE(ReadBytes(path), expected[0]);

    // Two values selected: which one would be meant?
    CEntryView* view = f.GetEntryView();
    for (const auto& spot : view->GetValueSpots())
        if (spot->m_strType == "objectClass" && spot->m_nIndex == 0) {
            const QPoint scroll(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
            // Shift keeps the photo selected and adds this value to the selection.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, spot->m_rect.center() - scroll);
        }
    QVERIFY(!f.GetAction(kSaveValueAs)->isEnabled());
}

void TestBinaryValues::aCertificateOfTheDirectoryShowsItsSubject()
{
    UseSettings(QStringLiteral("showAllAttributes=1\n"));
    CShell shell;
    FindName(shell, QStringLiteral("bo certifikat,bilder,vsk,se"));
    QCOMPARE(int(shell.doc.m_nEntries), 1);
    const QStringList texts = TextsAt(*shell.frame.GetEntryView(), "userCertificate");
    const QStringList subject = texts.filter(QStringLiteral("Subject: "));
    QVERIFY2(subject.size() == 1, qPrintable(texts.join(QLatin1Char('|'))));
    // The entry is Bo Certifikat's but the certificate names Ada Bild, so this text can't have
    // come from the entry's own name.
    QVERIFY2(subject[0].contains(QStringLiteral("CN=Ada Bild")), qPrintable(subject[0]));
    QCOMPARE(texts.filter(QStringLiteral("Issuer: ")).size(), 1);
    // Only the form is checked, so a new certificate doesn't break the test. Something, such as a
    // time, must stand between the first date and " to ": "Valid: 2024-01-31 10:00 to 2034-01-31"
    // matches, the same text without "10:00" doesn't.
    QCOMPARE(texts.filter(QRegularExpression(QStringLiteral("^Valid: \\d{4}-\\d\\d-\\d\\d .* to \\d{4}-"))).size(), 1);
}

CEditEntryView* TestBinaryValues::StartModify(CShell& shell, CModalAnswerer& answerer, int& row)
{
    // Set before anything can fail, so that each early way out leaves a row that the callers'
    // check for row >= 0 turns down.
    row = -1;
    BindAsAdmin(shell, answerer, *m_pServer);
    FindName(shell, QStringLiteral("ada bild,bilder,vsk,se"));
    // This function returns a pointer and so can't use QVERIFY; it reports failure as null and
    // leaves the check to the caller.
    if (shell.doc.m_nEntries != 1)
        return nullptr;
    Run(shell.frame, kModify);
    CEditEntryView* view = shell.frame.GetEditView();
    if (view)
        row = RowOf(*view, "jpegPhoto");
    return view;
}

void TestBinaryValues::modifyReplacesAndClearsAPhotoByteForByte()
{
    const QByteArray photo = MakeJpeg(QSize(20, 24), QColor(200, 40, 40));
    const QString path = m_dir.filePath(QStringLiteral("new.jpg"));
    WriteBytes(path, photo);
    {
        // Replacing and clearing each get a window of their own, so the second round starts from
        // what the first left in the directory.
        CShell shell;
        CModalAnswerer answerer;
        int row = -1;
        CEditEntryView* view = StartModify(shell, answerer, row);
        QVERIFY(view && row >= 0);
        const QList<QByteArray> before = LdapsearchValues(*m_pServer, kAda, QStringLiteral("jpegPhoto"));
        QCOMPARE(before.size(), 1);
        // The row shows the size, never the bytes as text.
        QCOMPARE(view->GetRowText(row), QStringLiteral("(binary, %1 bytes)").arg(before[0].size()).toStdString());
        // Without a text editor in the row the bytes can't be changed by typing.
        QVERIFY(!view->GetEdit(row)->findChild<QPlainTextEdit*>());
        answerer.Expect(CModalAnswerer::ChooseFile(path));
        view->GetEdit(row)->findChild<QPushButton*>(QStringLiteral("replaceFromFile"))->click();
        // The form shows the new size at once, but the directory changes only with the Update
        // below.
        QCOMPARE(view->GetRowText(row), QStringLiteral("(binary, %1 bytes)").arg(photo.size()).toStdString());
        Run(shell.frame, kUpdate);
        QVERIFY2(HasMessage(shell.doc, "Modify OK."), qPrintable(Messages(shell.doc)));
        // Comparing the whole list also proves that the photo was replaced and not added as a
        // second value.
        QCOMPARE(LdapsearchValues(*m_pServer, kAda, QStringLiteral("jpegPhoto")), QList<QByteArray>{photo});
        // The document holds the new bytes too.
        std::vector<std::string> values;
        shell.doc.GetSelectedEntry()->GetValues("jpegPhoto", values);
        QCOMPARE(values, std::vector<std::string>{photo.toStdString()});
        QVERIFY(answerer.Unexpected().isEmpty());
    }
    CShell shell;
    CModalAnswerer answerer;
    int row = -1;
    CEditEntryView* view = StartModify(shell, answerer, row);
    QVERIFY(view && row >= 0);
    view->GetEdit(row)->findChild<QPushButton*>(QStringLiteral("clearValue"))->click();
    // A cleared row is empty; it doesn't read "(binary, 0 bytes)".
    QCOMPARE(view->GetRowText(row), std::string());
    Run(shell.frame, kUpdate);
    QVERIFY2(HasMessage(shell.doc, "Modify OK."), qPrintable(Messages(shell.doc)));
    QVERIFY(LdapsearchValues(*m_pServer, kAda, QStringLiteral("jpegPhoto")).isEmpty());
    // An entry that was gone would give no photo values either, so this shows that only the
    // attribute was removed.
    QVERIFY(!ReadDirectly(*m_pServer, kAda).empty());
    QVERIFY(answerer.Unexpected().isEmpty());
}

void TestBinaryValues::aFileOver16MBIsRefused()
{
    const QString big = m_dir.filePath(QStringLiteral("big.bin"));
    {
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte over the limit is the smallest size to be refused. Resizing sets the length
        // without a buffer of that size in the test.
        QVERIFY(file.resize(CEditEntryView::kMaxFileBytes + 1));
    }
    CShell shell;
    CModalAnswerer answerer;
    int row = -1;
    CEditEntryView* view = StartModify(shell, answerer, row);
    QVERIFY(view && row >= 0);
    const std::string before = view->GetRowText(row);
    QString message;
    answerer.Expect(CModalAnswerer::ChooseFile(big));
    // The second answer is for the message box that follows the file dialog. For another kind of
    // window the message stays empty and the check below fails, but the window is still accepted,
    // so the click can return.
    answerer.Expect([&message](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            message = box->text();
        QMetaObject::invokeMethod(modal, "accept");
    });
    view->GetEdit(row)->findChild<QPushButton*>(QStringLiteral("replaceFromFile"))->click();
    QVERIFY2(message.contains(QStringLiteral("larger than 16 MB")), qPrintable(message));
    QCOMPARE(view->GetRowText(row), before);
    // The refused file must leave the row unmarked as well as its text unchanged.
    QVERIFY(!view->GetForm().m_modified[static_cast<std::size_t>(row)]);
    Run(shell.frame, kCancel);
}

QTEST_MAIN(TestBinaryValues)
#include "TestBinaryValues.moc"
