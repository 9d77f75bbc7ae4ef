/*
 * Opens dialogs and a message box on a dark application palette and measures in the painted pixels
 * whether their texts can be read. Each data row holds a function that shows one modal window; the
 * test first hands CModalAnswerer a callback, then calls that function, and the callback checks
 * the window and closes it. The check grabs the window once as an image, asks for the area of each
 * visible control's text and compares the strongest pixel there with the commonest one.
 * initTestCase sets the style, font and palette that these measurements rest on, and the last test
 * compares an ordinary window with the same palette.
 */
#include "dialogs/CBindAsDlg.h"
#include "dialogs/CServerDlg.h"
#include "dialogs/CSortDlg.h"
#include "gui/support/CModalAnswerer.h"
#include "kit/CDialogLook.h"
#include "kit/CMessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// The relative luminance and the contrast ratio of two colours, as the
// web's accessibility guidelines define them.
double Luminance(const QColor& color)
{
    // Undoes the gamma coding of one 0 to 255 channel. Values up to 10 take the linear branch (10
    // / 255 = 0.0392), 11 and above the power curve.
    const auto channel = [](int value) {
        const double v = value / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green()) + 0.0722 * channel(color.blue());
}

// The larger luminance goes on top, so the order of the arguments doesn't matter. Equal colours
// give 1, black and white give 1.05 / 0.05 = 21.
double Contrast(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a text area shows: its most frequent colour (the background) and
// the pixel that stands out most from it (the text's ink).
struct CInk {
    QColor m_background;
    QColor m_ink;
    // Starts at the lowest possible ratio, so an area of a single colour keeps 1 and fails both
    // limits in CheckTexts.
    double m_dContrast = 1;
};

CInk InkIn(const QImage& image, const QRect& area)
{
    QMap<QRgb, int> counts;
    // Clipped to the image, because a control may reach outside the grabbed window and pixel()
    // needs valid coordinates.
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    CInk ink;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            ink.m_background = QColor(it.key());
        }
    // Smoothed letter edges are blends of ink and background, so the pixel furthest from the
    // background is taken as the ink, not the second most frequent colour.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double contrast = Contrast(QColor(it.key()), ink.m_background);
        if (contrast > ink.m_dContrast) {
            ink.m_dContrast = contrast;
            ink.m_ink = QColor(it.key());
        }
    }
    return ink;
}

// Where the control draws its text, in its own coordinates; empty for a
// control that shows no text.
QRect TextArea(const QWidget& control)
{
    const QStyle* style = control.style();
    if (const auto* label = qobject_cast<const QLabel*>(&control))
        return label->text().isEmpty() ? QRect() : label->rect();
    // Check boxes, radio buttons and push buttons all arrive here; the casts below tell them
    // apart.
    if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) {
        if (button->text().isEmpty())
            return QRect();
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        // The style gives the rectangle beside the indicator, so that the box and its tick are not
        // measured as ink.
        if (qobject_cast<const QCheckBox*>(button))
            return style->subElementRect(QStyle::SE_CheckBoxContents, &option, button);
        if (qobject_cast<const QRadioButton*>(button))
            return style->subElementRect(QStyle::SE_RadioButtonContents, &option, button);
        // A push button's text sits in its middle.
        QRect text(QPoint(), button->fontMetrics().size(Qt::TextShowMnemonic, button->text()));
        text.moveCenter(button->rect().center());
        return text;
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(&control)) {
        // A placeholder is painted text too, so an edit box is left out only when both are empty.
        if (edit->text().isEmpty() && edit->placeholderText().isEmpty())
            return QRect();
        // Four pixels are cut off on each side to keep the frame out of the colour count.
        return edit->rect().adjusted(4, 4, -4, -4);
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(&control)) {
        if (combo->currentText().isEmpty())
            return QRect();
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.currentText = combo->currentText();
        // The edit field leaves out the arrow, which would otherwise count as ink even if the text
        // were unreadable.
        return style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
            .adjusted(1, 1, -1, -1);
    }
    return QRect();
}

// Every text of the window as it is painted: enabled ones stand out from
// their background, disabled ones less but still visibly.
void CheckTexts(QWidget& window)
{
    QCoreApplication::processEvents();
    const QImage image = window.grab().toImage();
    int checked = 0;
    for (QWidget* control : window.findChildren<QWidget*>()) {
        // A combo box's line edit is checked with the combo box.
        if (!control->isVisible() || qobject_cast<QComboBox*>(control->parentWidget()))
            continue;
        const QRect area = TextArea(*control);
        if (area.isEmpty())
            continue;
        // TextArea answers in the control's coordinates, while the image has those of the window,
        // hence the mapTo().
        const CInk ink = InkIn(image, area.translated(control->mapTo(&window, QPoint())));
        const QString what = QStringLiteral("%1 \"%2\": ink %3 on %4, contrast %5")
                                 .arg(QString::fromLatin1(control->metaObject()->className()),
                                      control->property("text").toString(), ink.m_ink.name(),
                                      ink.m_background.name())
                                 .arg(ink.m_dContrast, 0, 'f', 2);
        // A contrast of 3 fails for an enabled control and passes for a disabled one; the upper
        // limit makes sure that disabled text looks dimmer. A failing QVERIFY2 returns from
        // CheckTexts only, so the caller still goes on to close the dialog.
        if (control->isEnabled())
            QVERIFY2(ink.m_dContrast >= 4.5, qPrintable(what));
        else
            QVERIFY2(ink.m_dContrast >= 1.8 && ink.m_dContrast < 4.5, qPrintable(what));
        ++checked;
    }
    // Without this, a window in which no text was found would pass.
    QVERIFY(checked > 0);
}

}  // namespace

class TestDialogLook : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void dialogsAreReadableOnADarkDesktop_data();
    void dialogsAreReadableOnADarkDesktop();
    void otherWindowsKeepTheDesktopsColours();

private:
    // The palette set for the application, kept for comparison in the last test.
    QPalette m_dark;
};

void TestDialogLook::initTestCase()
{
    // Style and font are fixed so that colours and text areas don't depend on the desktop running
    // the test.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    // A dark desktop: light text on dark grey.
    const QColor light(220, 220, 220);
    // The arguments are window text, button, light, dark, mid, text, bright text, base and window,
    // so edit boxes get (30, 30, 30) and windows (45, 45, 45).
    m_dark = QPalette(light, QColor(53, 53, 53), QColor(80, 80, 80), QColor(25, 25, 25), QColor(40, 40, 40), light,
                      Qt::white, QColor(30, 30, 30), QColor(45, 45, 45));
    m_dark.setColor(QPalette::ButtonText, light);
    m_dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    m_dark.setColor(QPalette::HighlightedText, Qt::black);
    m_dark.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    // Only the disabled group changes here; active and inactive windows keep the light text.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        m_dark.setColor(QPalette::Disabled, role, QColor(110, 110, 110));
    QApplication::setPalette(m_dark);
    CDialogLook::Install(*qApp);
}

// Each dialog is a local of its function, so it is built when the test calls run(), after
// initTestCase has set the palette, and destroyed when run() returns.
void TestDialogLook::dialogsAreReadableOnADarkDesktop_data()
{
    // Runs the dialog or message box modally.
    QTest::addColumn<std::function<void()>>("run");
    // Labels, a check box, edit boxes, drop-down lists and buttons; the
    // CA file box and its Browse button disabled, or not.
    QTest::newRow("Configure Server") << std::function<void()>([] {
        CServerDlg dlg;
        dlg.m_strServer = "ldap.example.se";
        dlg.m_nPort = 389;
        dlg.m_bKeepConnection = 1;
        dlg.m_security.m_strSecurity = "none";
        dlg.DoModal();
    });
    QTest::newRow("Configure Server with TLS") << std::function<void()>([] {
        CServerDlg dlg;
        dlg.m_strServer = "ldap.example.se";
        dlg.m_nPort = 389;
        dlg.m_security.m_strSecurity = "starttls";
        dlg.m_security.m_strCAFile = "/etc/quor/ca.pem";
        dlg.DoModal();
    });
    // An editable drop-down list and a password box.
    QTest::newRow("Bind As") << std::function<void()>([] {
        CBindAsDlg dlg;
        dlg.m_strUser = "cn=Ann Keldorn,o=Tekra,c=SE";
        dlg.m_strPassword = "secret";
        dlg.DoModal();
    });
    // Radio buttons in frames.
    QTest::newRow("Sort entries") << std::function<void()>([] {
        CSortDlg dlg;
        dlg.m_names = {"cn", "mail", "title"};
        dlg.m_strSortAttr1 = "title";
        dlg.m_strSortAttr2 = "mail";
        dlg.m_nSortMode = 1;
        dlg.DoModal();
    });
    QTest::newRow("message box") << std::function<void()>([] {
        CMessageBox::Show(nullptr, QStringLiteral("All entries will be deleted in the document ?"),
                          CMessageBox::okCancel);
    });
}

void TestDialogLook::dialogsAreReadableOnADarkDesktop()
{
    QFETCH(std::function<void()>, run);
    CModalAnswerer answerer;
    // Must be registered before run(), which blocks in the modal loop until the callback has
    // rejected the dialog.
    answerer.Expect([](QWidget* modal) {
        CheckTexts(*modal);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    });
    run();
    // Shows that the callback was used up; a function that opened no window would otherwise pass
    // unchecked.
    QCOMPARE(answerer.Pending(), 0);
    QVERIFY(answerer.Unexpected().isEmpty());
}

void TestDialogLook::otherWindowsKeepTheDesktopsColours()
{
    // A line edit shown as a window of its own, so it is not a dialog and belongs to none.
    QLineEdit window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.palette().color(QPalette::Base), m_dark.color(QPalette::Base));
    QCOMPARE(window.palette().color(QPalette::Text), m_dark.color(QPalette::Text));
}

// Q_OBJECT stands in a source file here, so the moc output has to be included after the class.
QTEST_MAIN(TestDialogLook)
#include "TestDialogLook.moc"
