// Window components without any widget: in a program that links their state
// alone (no widget library, no window views), every point works on the plain
// data the schema reads and writes, and the process maps no desktop library.
#include <fstream>
#include <sstream>
#include <string>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "Probe.h"
#include "hiButton.h"
#include "hiEdit.h"
#include "hiLabel.h"
#include "hiListBox.h"
#include "hiMainForm.h"
#include "hiMessage.h"
#include "hiODialog.h"
#include "hiWebBrowser.h"

namespace {

TEST(WindowState, FieldsLabelsAndButtonsKeepTheirTextsWithoutAControl) {
  TEventLog log;
  THIMainForm form;
  form.Init();
  EXPECT_EQ(form.Control(), nullptr);

  THIEdit edit(form.Control());
  edit.Text = "6000";
  edit.onChange = log.Point("change");
  edit.Init();
  TData out;
  edit.varText(out, 0);
  EXPECT_EQ(out.StrValue, "6000");
  EXPECT_TRUE(log.lines.empty()) << "the initial text only arms the event";
  // Every text put in fires once, the same one again too; Str comes first.
  for (const char* text : {"300", "300", ""}) {
    TData d = StringValue(text);
    edit.doText(d, 0);
  }
  TSource str(StringValue("from Str"));
  edit.dataStr = str.link();
  TData ignored = StringValue("ignored");
  edit.doText(ignored, 0);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"change:String:300", "change:String:300",
                                                 "change:String:", "change:String:from Str"}));
  EXPECT_EQ(edit.Control(), nullptr);

  THILabel label(form.Control());
  label.Caption = "0Kb";
  label.Init();
  TData caption = StringValue("12Kb Трафика");
  label.doText(caption, 0);
  EXPECT_EQ(label.Caption, "12Kb Трафика");

  THIButton button(form.Control());
  button.Caption = "Запустить перебор";
  button.Init();
  TData stop = StringValue("Остановить перебор");
  button.doCaption(stop, 0);
  EXPECT_EQ(button.Caption, "Остановить перебор");
  EXPECT_EQ(button.Control(), nullptr);
}

TEST(WindowState, TheListHoldsItsLinesAndAnswersWithThem) {
  TEventLog log;
  THIListBox list(nullptr);
  list.Strings = "CREATE TABLE\r\nINSERT";
  list.onChange = log.Point("change");
  list.Init();
  // Through links, as the schema calls them: the change event is their tail.
  for (const char* row : {"(1, 2, 3, 4, 5),", "(6, 7, 8, 9, 10),"}) FireString(Link<&THIListBox::doAdd>(&list), row);
  EXPECT_EQ(list.LineCount(), 4);
  EXPECT_EQ(list.LineView(3), "(6, 7, 8, 9, 10),");
  TData text;
  list.varText(text, 0);
  EXPECT_EQ(text.StrValue, "CREATE TABLE\r\nINSERT\r\n(1, 2, 3, 4, 5),\r\n(6, 7, 8, 9, 10),");
  list.SelectLine(1);  // nothing to select on: no event, no change
  EXPECT_EQ(list.ListWidget(), nullptr);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"change:NULL:", "change:NULL:"}));

  // A drop file replaces the lines, as in the window.
  QTemporaryDir dir;
  const std::string file = dir.filePath(QStringLiteral("drop.txt")).toStdString();
  std::ofstream(file, std::ios::binary) << "a\r\nb\nc";
  FireString(Link<&THIListBox::doLoad>(&list), file);
  EXPECT_EQ(list.Lines(), (std::vector<std::string>{"a", "b", "c"}));
  FireNull(Link<&THIListBox::doClear>(&list));
  EXPECT_EQ(list.LineCount(), 0);
}

TEST(WindowState, TheFormStartsAndClosesOnceWithoutAWindow) {
  TEventLog log;
  THIMainForm form;
  form.onCreate = log.Point("create");
  form.onClose = log.Point("close");
  form.Init();
  int closed = 0;
  const int handler = THIMainForm::OnMainFormClosed([&closed] { ++closed; });
  form.Start();
  form.Close();
  form.Close();
  THIMainForm::RemoveMainFormClosed(handler);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"create:NULL:", "close:NULL:"}));
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(THIMainForm::MainFormClosed());
  EnableDispatch();  // the next test dispatches again
}

// Boxes, dialogs and the web view have nothing to show on: a box answers
// nothing, a dialog counts as cancelled, the web view keeps its text.
TEST(WindowState, BoxesDialogsAndTheWebViewWithoutAWindow) {
  TEventLog log;
  THIMessage box;
  box.onResult = log.Point("result");
  box.onOK = log.Point("ok");
  FireString(Link<&THIMessage::doMessage>(&box), "конец перебора");
  EXPECT_TRUE(log.lines.empty());

  THIODialog dialog;
  dialog.onExecute = log.Point("execute");
  dialog.onCancel = log.Point("cancel");
  FireNull(Link<&THIODialog::doExecute>(&dialog));
  EXPECT_EQ(log.lines, std::vector<std::string>{"cancel:NULL:"});
  EXPECT_EQ(dialog.Dialog(), nullptr);

  THIWebBrowser web(nullptr);
  web.Init();
  TData html = StringValue("<p>Quick Facts</p>");
  web.doLoadText(html, 0);
  EXPECT_EQ(web.Text(), "<p>Quick Facts</p>");
  EXPECT_EQ(web.View(), nullptr);
}

// What links the components' state alone maps Qt Core and no desktop library.
TEST(WindowState, ThisProgramMapsNoDesktopLibrary) {
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  const std::string map = text.str();
  EXPECT_NE(map.find("/libQt6Core.so"), std::string::npos);
  for (const char* name : {"/libQt6Gui", "/libQt6Widgets", "/libX11", "/libxcb", "/libGL", "/libEGL", "/libfontconfig"})
    EXPECT_EQ(map.find(name), std::string::npos) << name;
}

}  // namespace
