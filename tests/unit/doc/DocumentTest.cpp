/*
 * Checks how CQuorDoc reports changes to its observers, keeps its message log, starts up and is
 * reset. The table-driven part runs one operation per case on a prepared document and compares the
 * recorded observer calls and the modified flag with the case's expectations. The fixture tests
 * share a document, a recording observer and a host through DocFixture. The construction tests
 * build their own document instead, after setting up a configuration directory, because the
 * constructor's result depends on attrib.cfg there.
 */
#include "DocFixture.h"

#include <functional>

using Call = RecordingObserver::Call;

// ------------------------------------------------------- notifications

struct NotifyCase {
    // Becomes the last part of the generated test name, so it must be unique in the table and hold
    // just letters, digits and underscores.
    const char* name;
    std::function<void(CQuorDoc&)> prepare;
    std::function<void(CQuorDoc&)> operation;
    // The full sequence in order; an empty list means that the operation must not notify at all.
    std::vector<Call> expected;
    bool bMarksModified;
};

class Notify : public DocFixture, public ::testing::WithParamInterface<NotifyCase> {};

TEST_P(Notify, TellsTheViewsPerOperation)
{
    const NotifyCase& c = GetParam();
    c.prepare(*m_doc);
    // The preparation may have changed the document, so the flag is cleared to make the later
    // check measure the operation alone.
    m_doc->SetModifiedFlag(false);
    // The hint lives in the document and outlasts a notification, so a value left by the
    // preparation could otherwise show up in the operation's calls.
    m_doc->m_hint.m_bRowsChanged = 0;
    Forget();
    c.operation(*m_doc);
    EXPECT_EQ(m_observer.m_calls, c.expected);
    EXPECT_EQ(m_doc->IsModified(), c.bMarksModified);
}

namespace {

void Nothing(CQuorDoc&) {}

// Gives rows 0 to 2 in DN order with the middle one selected, so there is a neighbour on both
// sides. Inserting c=FI then lands at row 1, between c=DK and c=NO, while c=SE replaces row 2.
void ThreeEntries(CQuorDoc& doc)
{
    for (const char* dn : {"c=DK", "c=NO", "c=SE"})
        doc.InsertEntry(MakeEntry(dn), false, false);
    doc.SelectRow(1);
}

void OneEntry(CQuorDoc& doc)
{
    doc.InsertEntry(MakeEntry("c=SE"), false, false);
}

} // namespace

// Calls about messages carry -1 as their first value, while calls about entries carry a row:
// moving the selection back from row 1 reports 0. Replacing c=SE gives 0 as the third value
// because the number of rows stays the same, whereas adding c=FI gives 1. The new_document case
// expects four calls in order: two like those for messages, one like clear_document, then the one
// also seen when the last entry is removed. Its modified flag must end up false, although
// clear_document alone sets it.
INSTANTIATE_TEST_SUITE_P(
    Operations, Notify,
    ::testing::Values(
        NotifyCase{"add_message", Nothing, [](CQuorDoc& d) { d.AddMessage("x"); }, {{-1, true, 0}}, false},
        NotifyCase{"replace_last_message", Nothing, [](CQuorDoc& d) { d.ReplaceLastMessage("x"); },
                   {{-1, true, 0}}, false},
        NotifyCase{"clear_messages", Nothing, [](CQuorDoc& d) { d.ClearMessages(); }, {{-1, true, 0}}, false},
        NotifyCase{"insert_added", ThreeEntries,
                   [](CQuorDoc& d) { d.InsertEntry(MakeEntry("c=FI"), true, true); }, {{1, true, 1}}, true},
        NotifyCase{"insert_replaced", ThreeEntries,
                   [](CQuorDoc& d) { d.InsertEntry(MakeEntry("c=SE"), true, false); }, {{2, true, 0}}, false},
        NotifyCase{"select_row", ThreeEntries, [](CQuorDoc& d) { d.SelectRow(2); }, {{2, true, 0}}, false},
        NotifyCase{"rows_changed_after_a_batch", ThreeEntries, [](CQuorDoc& d) { d.NotifyRowsChanged(0); },
                   {{0, true, 1}}, false},
        NotifyCase{"select_message", Nothing, [](CQuorDoc& d) { d.SelectMessage(0); }, {}, false},
        NotifyCase{"move_selection", ThreeEntries, [](CQuorDoc& d) { d.MoveSelection(false); }, {{0, true, 0}},
                   false},
        NotifyCase{"remove_entries_remain", ThreeEntries, [](CQuorDoc& d) { d.RemoveSelectedEntry(true); },
                   {{1, true, 1}}, true},
        NotifyCase{"remove_last_entry", OneEntry, [](CQuorDoc& d) { d.RemoveSelectedEntry(false); },
                   {{0, false, -1}}, false},
        NotifyCase{"clear_document", ThreeEntries, [](CQuorDoc& d) { d.ClearDocument(); }, {{0, true, 1}}, true},
        NotifyCase{"apply_sort", ThreeEntries,
                   [](CQuorDoc& d) { d.ApplySort(SortMode::asRetrieved, "cn", "sn"); }, {{0, true, 1}}, false},
        NotifyCase{"new_document", ThreeEntries, [](CQuorDoc& d) { d.OnNewDocument(); },
                   {{-1, true, 0}, {-1, true, 0}, {0, true, 1}, {0, false, -1}}, false}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(DocFixture, ObserverRemovedWhileNotifiedIsNotCalledAgain)
{
    struct SelfRemover : CDocObserver {
        CQuorDoc* pDoc = nullptr;
        CDocObserver* pOther = nullptr;
        int nCalls = 0;
        void OnUpdate(int, CHint*) override
        {
            ++nCalls;
            pDoc->RemoveObserver(this);
            // Takes out an observer that is still waiting for its turn in the same notification,
            // which a plain loop over the list would not survive.
            pDoc->RemoveObserver(pOther);
        }
    };
    RecordingObserver later;
    SelfRemover remover;
    remover.pDoc = m_doc.get();
    remover.pOther = &later;
    m_doc->RemoveObserver(&m_observer);
    // The order of registration matters: the remover has to be called first, so that the other
    // observer is still pending when it is removed.
    m_doc->AddObserver(&remover);
    m_doc->AddObserver(&later);
    m_doc->AddMessage("one");
    // A second notification shows that both removals last beyond the one in which they happened.
    m_doc->AddMessage("two");
    EXPECT_EQ(remover.nCalls, 1);
    EXPECT_TRUE(later.m_calls.empty());
}

// --------------------------------------------------------- message log

TEST_F(DocFixture, MessageWidthFollowsTheLongestLineSinceCleared)
{
    m_doc->ClearMessages();
    // Sets a selection so that the -1 expected after the final clear has something to reset.
    m_doc->SelectMessage(2);
    m_doc->AddMessage("12345");
    m_doc->AddMessage("123");
    EXPECT_EQ(m_doc->m_nMessageWidth, 5);
    m_doc->AddMessage("Waiting for results.");
    m_doc->ReplaceLastMessage("Waiting for results..");
    EXPECT_EQ(m_doc->m_messages, (std::vector<std::string>{"12345", "123", "Waiting for results.."}));
    // The replacement is one character longer than the 20-character line it replaces, so the width
    // grows to 21.
    EXPECT_EQ(m_doc->m_nMessageWidth, 21);
    m_doc->ReplaceLastMessage("x");
    // The width is a running maximum: replacing the longest line with a single character leaves it
    // at 21 until the log is cleared.
    EXPECT_EQ(m_doc->m_nMessageWidth, 21);

    EXPECT_EQ(m_doc->GetLastMessage(), "x");

    m_doc->ClearMessages();
    EXPECT_TRUE(m_doc->m_messages.empty());
    EXPECT_EQ(m_doc->GetLastMessage(), "");
    EXPECT_EQ(m_doc->m_nMessageWidth, 0);
    EXPECT_EQ(m_doc->m_nSelectedMessage, -1);
}

// ---------------------------------------------------------- life cycle

TEST(QuorDocConstruction, StartsWithDefaults)
{
    // Must be in place before the document is constructed, since the attribute table is filled
    // during construction.
    ScopedConfigDir config;
    config.Write("attrib.cfg", "mail IA5String E-mail\n");
    CQuorDoc doc;
    EXPECT_EQ(doc.m_nFileVersion, 9401);
    EXPECT_EQ(doc.m_nEntries, 0);
    EXPECT_EQ(doc.m_nRowWidth, 0);
    EXPECT_EQ(doc.m_nIndentStep, 3);
    EXPECT_EQ(doc.m_bShowTypes, 0);
    EXPECT_EQ(doc.m_nEditMode, 0);
    EXPECT_FALSE(doc.IsEditing());
    EXPECT_EQ(doc.m_listColumns, std::vector<std::string>{"Distinguished name"});
    EXPECT_EQ(doc.m_attrNames, std::vector<std::string>{"mail"});
    EXPECT_EQ(doc.GetTitle(), "Untitled");
    EXPECT_FALSE(doc.IsModified());
}

// With no attrib.cfg the table falls back to one built-in row, spread over three parallel lists
// for name, label and syntax.
TEST(QuorDocConstruction, WithoutAttribCfgTheTableHoldsObjectClass)
{
    ScopedConfigDir config;
    CQuorDoc doc;
    EXPECT_EQ(doc.m_attrNames, std::vector<std::string>{"objectClass"});
    EXPECT_EQ(doc.m_attrLabels, std::vector<std::string>{"Object Class"});
    EXPECT_EQ(doc.m_attrSyntaxes, std::vector<std::string>{"ObjectClass"});
}

TEST_F(DocFixture, NewDocumentResetsTheDocumentAndGreets)
{
    // This and the following lines move the state away from its defaults, so that a value which is
    // reset can be told from one which is kept.
    m_doc->InsertEntry(MakeEntry("cn=A,c=SE"), true, true);
    m_doc->ApplySort(SortMode::onAttribute, "commonName,cn", "mail");
    m_doc->m_listColumns = {"mail"};
    m_doc->m_bShowTypes = 1;
    m_doc->m_nIndentStep = 5;
    m_doc->m_bShowAbsent = 1;
    m_doc->m_nSpare = 7;
    m_doc->m_entryLayout = {"mail"};
    m_doc->AddMessage("a long line from the last command");
    m_doc->SetPathName("/tmp/x.qor");
    Forget();

    EXPECT_TRUE(m_doc->OnNewDocument());

    EXPECT_EQ(m_doc->m_nEntries, 0);
    EXPECT_TRUE(m_doc->m_entries.empty());
    EXPECT_EQ(m_doc->m_nRowWidth, 10);
    EXPECT_EQ(m_doc->m_nSortMode, SortMode::byDN);
    EXPECT_EQ(m_doc->m_strSortAttr1, "surname,sn");
    EXPECT_EQ(m_doc->m_strSortAttr2, "surname,sn");
    EXPECT_EQ(m_doc->m_nSpare, 1);
    EXPECT_EQ(m_doc->m_bShowAbsent, 0);
    EXPECT_EQ(m_doc->m_messages,
              std::vector<std::string>{"Message view. Messages from the directory will be printed here."});
    // The greeting is 63 characters long and is the sole line in the log.
    EXPECT_EQ(m_doc->m_nMessageWidth, 63);
    EXPECT_EQ(m_doc->m_nSelectedMessage, -1);
    EXPECT_EQ(m_doc->m_entryLayout, (std::vector<std::string>{"commonName,cn", "blank", "telephoneNumber"}));
    // Labels match the layout by position, so the two lists must have the same length and order.
    EXPECT_EQ(m_doc->m_entryLabels, (std::vector<std::string>{"Name", "BLANK", "Telephone"}));
    EXPECT_EQ(m_host.m_nInitialUFN, 1);
    EXPECT_FALSE(m_doc->IsModified());
    EXPECT_EQ(m_doc->GetTitle(), "Untitled");
    // Kept from before.
    EXPECT_EQ(m_doc->m_listColumns, std::vector<std::string>{"mail"});
    EXPECT_EQ(m_doc->m_bShowTypes, 1);
    EXPECT_EQ(m_doc->m_nIndentStep, 5);
    // The sort types survive although the sort attributes went back to "surname,sn". ApplySort had
    // reduced "commonName,cn" to "cn", the part after the comma, and kept "mail" whole.
    EXPECT_EQ(m_doc->m_strSortType1, "cn");
    EXPECT_EQ(m_doc->m_strSortType2, "mail");
}

TEST_F(DocFixture, NewDocumentWithoutMainWindowWorks)
{
    m_doc->SetHost(nullptr);
    EXPECT_TRUE(m_doc->OnNewDocument());
    m_doc->InsertEntry(MakeEntry("c=SE"), true, true);
    EXPECT_TRUE(m_doc->FindByFirstChar("x"));
    // The fixture's host was detached, so neither the insert nor the search may reach it.
    EXPECT_TRUE(m_host.m_ufnTexts.empty());
}

TEST_F(DocFixture, EditStateIsReadAndEnded)
{
    // The mode is one value, so being in one edit mode rules out the others, while IsEditing holds
    // for this mode and not for the initial 0.
    m_doc->m_nEditMode = CQuorDoc::editModifyRDN;
    EXPECT_TRUE(m_doc->IsEditing());
    EXPECT_TRUE(m_doc->IsModifyRDN());
    EXPECT_FALSE(m_doc->IsModify());
    EXPECT_FALSE(m_doc->IsNew());
    m_doc->EndEdit();
    EXPECT_FALSE(m_doc->IsEditing());
}
