#pragma once

#include <QDialog>

#include <string>

class CConnectionList;
class QLineEdit;
class QListWidget;
class QPushButton;

// Connections: the named connections of the settings file in their order,
// the window's own in bold. Add, Copy and Rename take the name typed in the
// Name box (selecting a connection puts its name there); Edit shows
// Configure Server's fields for the selected connection. Each change is
// written to the settings file at once, so the dialog has Close alone.
class CConnectionsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CConnectionsDlg(QWidget* parent = nullptr);

    // Reads the list and runs the dialog.
    int DoModal();

    // The window's connection (UTF-8), empty for one without a name; it
    // follows a rename, and after a delete names the connection that took
    // the deleted one's place.
    std::string m_strCurrent;

    QListWidget* ListBox() const { return m_pList; }
    QLineEdit* NameBox() const { return m_pName; }
    QPushButton* AddButton() const { return m_pAdd; }
    QPushButton* CopyButton() const { return m_pCopy; }
    QPushButton* RenameButton() const { return m_pRename; }
    QPushButton* DeleteButton() const { return m_pDelete; }
    QPushButton* EditButton() const { return m_pEdit; }
    QPushButton* CloseButton() const { return m_pClose; }

signals:
    // The window's connection was renamed, deleted, or its server's
    // settings were edited: the window is to take them over.
    void currentRenamed();
    void currentDeleted();
    void currentEdited();

private:
    // Shows the list as the settings file has it, with the name selected.
    void Refill(const std::string& selected);
    std::string SelectedName() const;
    std::string TypedName() const;
    bool IsCurrent(const CConnectionList& list, const std::string& name) const;
    // A refusal's reason as a sentence; the keyboard goes to the name box.
    void Refuse(const std::string& problem);
    void EnableButtons();
    void OnSelectionChanged();
    void OnAdd();
    void OnCopy();
    void OnRename();
    void OnDelete();
    void OnEdit();

    QListWidget* m_pList;
    QLineEdit* m_pName;
    QPushButton* m_pAdd;
    QPushButton* m_pCopy;
    QPushButton* m_pRename;
    QPushButton* m_pDelete;
    QPushButton* m_pEdit;
    QPushButton* m_pClose;
};
