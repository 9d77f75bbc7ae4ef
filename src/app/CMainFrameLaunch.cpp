/*
 * Ties attribute types to outside programs and starts them on selected values. OnLaunchApplication
 * stores the program and its parameter in the profile under the attribute type; LaunchApplication
 * looks them up for the clicked attribute, builds the arguments from the selected values and
 * starts the program.
 */
#include "app/CMainFrame.h"

#include "dialogs/CLaunchAppDlg.h"
#include "doc/CQuorDoc.h"
#include "kit/CMessageBox.h"
#include "kit/DisplayText.h"
#include "panes/CEntryView.h"
#include "platform/CCharset.h"
#include "platform/CCommandLine.h"
#include "platform/CProfile.h"
#include "platform/CProgramStart.h"

#include <string>
#include <vector>

void CMainFrame::OnLaunchApplication()
{
    std::string type;
    std::string label;
    if (!m_doc.GetSingleSelectedValue(type, label)) {
        CMessageBox::ShowText(this, "Please first select the attribute you want to connect to an application\r\n"
                                    "by clicking on an attribute value in the Entry View.");
        return;
    }
    CLaunchAppDlg dlg(this);
    dlg.m_strAttribute = label + " (" + type + ")";
    m_doc.LookupApplication(type, dlg.m_strApplication, dlg.m_strParameter);
    connect(&dlg, &CLaunchAppDlg::helpRequested, this, &CMainFrame::OnHelp);
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    // Both parts are kept as one string: application "xv" with parameter "-x" is stored as "xv
    // -x", and with an empty parameter as "xv" and a trailing space.
    CProfile().WriteProfileString(CQuorDoc::kApplications, type, dlg.m_strApplication + " " + dlg.m_strParameter);
}

void CMainFrame::LaunchApplication(CEntryView& view)
{
    const std::string& attribute = view.GetClickedAttribute();
    if (attribute.empty())
        return;
    std::string application;
    std::string parameter;
    // An attribute without an application is no error; the click just has no further effect.
    if (!m_doc.LookupApplication(attribute, application, parameter))
        return;
    // Values the command line does not take are handed over on the clipboard.
    if (!CCommandLine::NamesValues(parameter))
        view.Copy();
    const std::string values = m_doc.GetSelectedValuesText();
    // The system takes file names and arguments as UTF-8.
    std::vector<std::string> args = CCommandLine::BuildArguments(application, parameter, values);
    // Converted only after the arguments are built, because BuildArguments works on text in the
    // display character set.
    for (std::string& arg : args)
        arg = CCharset::DisplayToUtf8(arg);
    int code = 0;
    if (CProgramStart::Start(args, code))
        return;
    // Built anew from the original strings: args is UTF-8 by now, while DisplayToQString expects
    // display text.
    const std::string commandLine = CCommandLine::BuildCommandLine(application, parameter, values);
    CMessageBox::Show(&view,
                      DisplayToQString("Exec failed: " + commandLine + "\r\n\r\nError: " +
                                       CCommandLine::ExecErrorText(code)),
                      QStringLiteral("error"), CMessageBox::stopIcon);
}
