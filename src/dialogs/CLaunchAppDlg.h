#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

// Launch application: the program connected to an attribute and its
// parameter text. OK refuses a program path with a blank, which would end
// the path where the stored value is split.
class CLaunchAppDlg : public QDialog {
    Q_OBJECT
public:
    explicit CLaunchAppDlg(QWidget* parent = nullptr);

    // Shows the members and runs the dialog; QDialog::Accepted when OK
    // left it with the members read back.
    int DoModal();

    std::string m_strApplication;
    std::string m_strParameter;
    std::string m_strAttribute;

    QLineEdit* ApplicationBox() const { return m_pApplication; }
    QLineEdit* ParameterBox() const { return m_pParameter; }
    QLabel* AttributeLabel() const { return m_pAttribute; }
    QPushButton* BrowseButton() const { return m_pBrowse; }
    QPushButton* HelpButton() const { return m_pHelp; }

signals:
    // The Help button: the program's help is to be shown.
    void helpRequested();

public slots:
    void accept() override;

private:
    void DoDataExchange(bool bSave);
    void OnBrowse();

    QLineEdit* m_pApplication;
    QLineEdit* m_pParameter;
    QLabel* m_pAttribute;
    QPushButton* m_pBrowse;
    QPushButton* m_pHelp;
};
