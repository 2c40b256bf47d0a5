// "Загрузить дроп" through its button: the question before collected rows
// are replaced, and what each answer leaves in the list.
#include "app_support.h"

namespace {

const std::vector<std::string> kDrop = {"INSERT INTO droplist VALUES", "(1, 2, 3, 4, 5),"};

class LoadDrop : public SchemaInFolder {
 protected:
  void SetUp() override {
    SchemaInFolder::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    header = ListLines(*schema);
  }
  void WriteDropFile(const std::string& bytes) {
    QFile f(dir.filePath("lootatlasdrop.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  void Click() { QTest::mouseClick(schema->LoadDropButton->Button(), Qt::LeftButton); }

  std::vector<std::string> header;
};

TEST_F(LoadDrop, AsksBeforeCollectedRowsAreReplaced) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;  // added to the header before the click
    QMessageBox::StandardButton answer;
    bool asked;
    bool replaced;
  };
  const Case cases[] = {
      {"only the header: no question", {}, QMessageBox::No, false, true},
      {"rows, Yes replaces", {"(7, 1, 2, 3, 4),"}, QMessageBox::Yes, true, true},
      {"rows, No keeps them", {"(7, 1, 2, 3, 4),"}, QMessageBox::No, true, false},
  };
  WriteDropFile("INSERT INTO droplist VALUES\r\n(1, 2, 3, 4, 5),\r\n");
  for (const Case& c : cases) {
    FireNull(Link<&THIListBox::doClear>(schema->DropList.get()));
    std::vector<std::string> before = header;
    for (const std::string& row : c.rows) before.push_back(row);
    for (const std::string& line : before) FireString(Link<&THIListBox::doAdd>(schema->DropList.get()), line);

    TBoxAnswerer answerer;
    answerer.press = c.answer;
    Click();
    ASSERT_EQ(answerer.boxes.size(), c.asked ? 1u : 0u) << c.what;
    if (c.asked) {
      EXPECT_EQ(answerer.boxes[0].text,
                QString::fromUtf8("В списке есть собранные строки. Заменить их строками файла «lootatlasdrop.txt»?"));
      EXPECT_EQ(answerer.boxes[0].title, QString::fromUtf8("Загрузить дроп"));
    }
    EXPECT_EQ(ListLines(*schema), c.replaced ? kDrop : before) << c.what;
  }
}

// A list that a drop file filled is asked about too; closing the box
// without an answer keeps the list.
TEST_F(LoadDrop, ALoadedListIsAskedAboutAndAClosedBoxKeepsIt) {
  WriteDropFile("INSERT INTO droplist VALUES\r\n(1, 2, 3, 4, 5),\r\n");
  Click();
  ASSERT_EQ(ListLines(*schema), kDrop);
  WriteDropFile("other\r\n");
  TBoxAnswerer answerer;  // closes the box with OK, which it does not offer
  Click();
  EXPECT_EQ(answerer.boxes.size(), 1u);
  EXPECT_EQ(ListLines(*schema), kDrop);
}

// Nothing to read, nothing to ask: the list keeps its rows without a box.
TEST_F(LoadDrop, NoQuestionWhenTheFileIsMissingOrEmpty) {
  FireString(Link<&THIListBox::doAdd>(schema->DropList.get()), "(7, 1, 2, 3, 4),");
  const std::vector<std::string> before = ListLines(*schema);
  TBoxAnswerer answerer;
  answerer.press = QMessageBox::Yes;
  Click();  // no file
  WriteDropFile("");
  Click();  // empty file
  EXPECT_TRUE(answerer.boxes.empty());
  EXPECT_EQ(ListLines(*schema), before);
}

}  // namespace

DM_APP_TEST_SETUP()
