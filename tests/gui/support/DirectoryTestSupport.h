#pragma once

#include "app/CommandIds.h"
#include "dialogs/CBindAsDlg.h"
#include "gui/support/CModalAnswerer.h"
#include "gui/support/ShellTestSupport.h"
#include "panes/CEditEntryView.h"
#include "platform/StringCompare.h"
#include "support/CSampleDirectory.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <string>
#include <vector>

// What the GUI tests that change a real directory share: reading it behind
// the program's back, and driving the window and the edit form as a user does.

// What the directory holds for one entry, read with ldapsearch as the bind
// identity (which also reads password values): attribute type (lower
// case) to values, base64 values decoded. Empty when there is no entry.
using CDirectoryEntry = std::map<QString, QStringList>;

// ldap-utils' program run with the bind's password in a file, as the
// tools read it (-y); the exit code, or -1 when it did not finish.
inline int RunLdapTool(const QString& program, const QString& password, QStringList arguments,
                       QByteArray* output = nullptr)
{
    QTemporaryDir tmp;
    const QString secret = tmp.filePath(QStringLiteral("secret"));
    QFile file(secret);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    file.write(password.toUtf8());
    file.close();
    arguments << QStringLiteral("-y") << secret;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitCode();
}

inline CDirectoryEntry ReadDirectly(const CSampleDirectory& dir, const QString& dn)
{
    QByteArray output;
    const int code =
        RunLdapTool(QStringLiteral("ldapsearch"), QString::fromStdString(dir.Password()),
                    {QStringLiteral("-x"), QStringLiteral("-LLL"), QStringLiteral("-o"), QStringLiteral("ldif-wrap=no"),
                     QStringLiteral("-H"), QString::fromStdString(dir.Url()), QStringLiteral("-D"),
                     QString::fromStdString(dir.BindDN()), QStringLiteral("-b"), dn, QStringLiteral("-s"),
                     QStringLiteral("base"), QStringLiteral("(objectClass=*)"), QStringLiteral("*")},
                    &output);
    // No such object is an answer. Any other failure is the tool's, and its
    // empty entry must not pass a check that the entry is gone.
    constexpr int kNoSuchObject = 32;
    if (code != 0) {
        if (code != kNoSuchObject)
            QTest::qFail(qPrintable(QStringLiteral("ldapsearch of %1 ended with %2").arg(dn).arg(code)), __FILE__,
                         __LINE__);
        return {};
    }
    CDirectoryEntry entry;
    for (const QByteArray& line : output.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QString type = QString::fromUtf8(line.left(colon)).toLower();
        if (line.mid(colon + 1).startsWith(':'))
            entry[type] << QString::fromUtf8(QByteArray::fromBase64(line.mid(colon + 2).trimmed()));
        else
            entry[type] << QString::fromUtf8(line.mid(colon + 1).trimmed());
    }
    return entry;
}

// A simple bind as dn with the password succeeds.
inline bool CanBind(const CSampleDirectory& dir, const QString& dn, const QString& password)
{
    return RunLdapTool(QStringLiteral("ldapwhoami"), password,
                       {QStringLiteral("-x"), QStringLiteral("-H"), QString::fromStdString(dir.Url()),
                        QStringLiteral("-D"), dn}) == 0;
}

// Bind As with the user and password typed into the dialog (an empty
// user: Anonymous), whatever the server answers.
inline void BindAs(CShell& shell, CModalAnswerer& answerer, const std::string& user, const std::string& password)
{
    answerer.Expect(CModalAnswerer::OnDialog<CBindAsDlg>([user, password](CBindAsDlg& d) {
        if (user.empty()) {
            d.AnonymousButton()->click();
            return;
        }
        d.UserBox()->setEditText(QString::fromStdString(user));
        d.PasswordBox()->setText(QString::fromStdString(password));
        d.accept();
    }));
    Run(shell.frame, CommandIds::kBindAs);
}

// Bind As with the sample's identity, which the server accepts.
inline void BindAsAdmin(CShell& shell, CModalAnswerer& answerer, const CSampleDirectory& dir)
{
    BindAs(shell, answerer, dir.BindDN(), dir.Password());
    QVERIFY2(HasMessage(shell.doc, "Bind OK."), qPrintable(Messages(shell.doc)));
}

// Find with the name in the UFN box, by the dialog bar's button.
inline void FindName(CShell& shell, const QString& text)
{
    shell.frame.GetUFNBox()->setText(text);
    Click(shell.frame, CommandIds::kFind);
}

// The form's row of the attribute (ignoring case), or -1.
inline int RowOf(const CEditEntryView& view, const std::string& name)
{
    const std::vector<std::string>& names = view.GetForm().m_rows.m_names;
    for (std::size_t row = 0; row < names.size(); ++row)
        if (CompareNoCase(names[row], name) == 0)
            return static_cast<int>(row);
    return -1;
}

// Types into a row as the user does: the box gets the focus, then the keys.
inline void SetRowText(CEditEntryView& view, int row, const QString& text)
{
    QVERIFY(row >= 0);
    QWidget* box = view.GetEdit(row);
    box->setFocus();
    QCoreApplication::processEvents();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(box)) {
        edit->selectAll();
        edit->insertPlainText(text);
    } else if (auto* line = qobject_cast<QLineEdit*>(box)) {
        line->selectAll();
        line->insert(text);
    }
}
