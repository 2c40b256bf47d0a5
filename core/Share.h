// Share: the data-flow core.
//
// Every value that travels on a link is a TData. Every event point and data
// point of a component is a TPointLink field that the schema fills. Events are
// fired through one event dispatcher, data points are read through one read
// dispatcher; both do nothing until EnableDispatch() is called.
//
// Naming used by all components:
//   - method points are member functions  void doXxx(TData& d, uint16_t index)
//   - event points are TPointLink fields    onXxx
//   - data points are TPointLink fields     dataXxx   (the point "Xxx")
//   - variable points are member functions void varXxx(TData& d, uint16_t index)
//   - properties are plain fields with the point's own name (SubStr, Text, ...)
// Link<&Class::method>(object, index) builds the link record for a method.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class TStream;

// ---------------------------------------------------------------- values

enum : uint8_t {
  data_null = 0,
  data_int = 1,
  data_str = 2,
  data_data = 3,
  data_combo = 4,
  data_strlist = 5,
  data_icon = 6,
  data_real = 7,
  data_color = 8,
  data_script = 9,
  data_stream = 10,
  data_bitmap = 11,
  data_wave = 12,
  data_array = 13,
  data_comboEx = 14,
  data_font = 15,
  data_matrix = 16,
  data_jpeg = 17,
  data_menu = 18,
  data_code = 19,
  data_object = 20,
  data_types = 21,
  data_break = 22,
};
constexpr uint8_t TagCount = 23;
constexpr uint8_t TailFlag = 128;
extern const char* const TagNames[TagCount];

struct TPointLink;

struct TData {
  uint8_t Tag = data_null;
  // Integer values use the low 32 bits; Stream and Array values keep a
  // reference here, so the slot is as wide as a pointer.
  intptr_t IntValue = 0;
  std::string StrValue;
  // A String value may hold its text in a buffer shared with other values
  // and with the stream it came from, instead of in StrValue: a page of
  // megabytes handed to several readers is then never copied. Set, it is the
  // text and StrValue is unused; nobody changes the buffer while it is shared.
  // StringText() gives the text either way.
  std::shared_ptr<const std::string> SharedStr;
  double RealValue = 0.0;
  const TPointLink* TailLink = nullptr;
  TData* Next = nullptr;  // not owned: the sender keeps the chain alive
};

void MakeNull(TData& d);
void MakeInteger(TData& d, int32_t n);
void MakeString(TData& d, std::string s);
// A String value whose text is the shared buffer (never null).
void MakeSharedString(TData& d, std::shared_ptr<const std::string> text);
void MakeReal(TData& d, double x);
void MakeStream(TData& d, TStream* stream);
struct TArrayRec;
void MakeArray(TData& d, TArrayRec* rec);
void CopyValue(TData& dst, const TData& src);
// The same values, returned: IntegerValue(n) is the d that MakeInteger(d, n) makes.
TData IntegerValue(int32_t n);
TData StringValue(std::string s);
TData RealValue(double x);
TData BreakValue();

inline uint8_t TagOf(const TData& d) { return d.Tag; }
// The text of a String value, shared or its own.
inline const std::string& StringText(const TData& d) { return d.SharedStr ? *d.SharedStr : d.StrValue; }
// A String value whose text is shared gets a copy of its own in StrValue,
// which can then be changed where it lies.
void OwnString(TData& d);
inline bool IsInteger(const TData& d) { return d.Tag == data_int; }
inline TStream* StreamOf(const TData& d) { return reinterpret_cast<TStream*>(d.IntValue); }
inline TArrayRec* ArrayOf(const TData& d) { return reinterpret_cast<TArrayRec*>(d.IntValue); }

int32_t ValueToInteger(const TData& d);
std::string ValueToString(const TData& d);
double ValueToReal(const TData& d);
int32_t ValueToIndex(const TData& d);

std::string IntToText(int32_t n);
int32_t TextToInt(std::string_view s);
double TextToReal(std::string_view s);
std::string RealToText(double x);
// A real rounded to the nearest integer, ties to even, taken as its low 32 bits.
int32_t RoundToInt32(double x);

// ---------------------------------------------------------------- links

using TPointMethod = void (*)(void* target, TData& d, uint16_t index);

struct TPointLink {
  TPointMethod Method = nullptr;
  void* Target = nullptr;
  uint16_t Index = 0;
  bool Assigned() const { return Method != nullptr; }
};

namespace share_detail {
template <class T>
struct MemberOf;
template <class C>
struct MemberOf<void (C::*)(TData&, uint16_t)> {
  using type = C;
};
template <auto M>
void Thunk(void* target, TData& d, uint16_t index) {
  using C = typename MemberOf<decltype(M)>::type;
  (static_cast<C*>(target)->*M)(d, index);
}
}  // namespace share_detail

// Link<&THIReplace::doReplace>(replacer, 0)
template <auto M>
TPointLink Link(typename share_detail::MemberOf<decltype(M)>::type* target, uint16_t index = 0) {
  return TPointLink{&share_detail::Thunk<M>, target, index};
}

// ---------------------------------------------------------------- dispatch

using TDispatcher = void (*)(const TPointLink& link, TData& d);
extern TDispatcher EventDispatcher;
extern TDispatcher ReadDispatcher;

void EnableDispatch();
void DisableDispatch();
bool DispatchEnabled();

void FireEvent(const TPointLink& link, TData& d);
void FireCopy(const TPointLink& link, const TData& d);
void FireInteger(const TPointLink& link, int32_t n);
void FireReal(const TPointLink& link, double x);
void FireString(const TPointLink& link, std::string s);
void FireStream(const TPointLink& link, TStream* stream);
void FireNull(const TPointLink& link);

void SetTail(TData& d, const TPointLink& link);
void SetTailNull(TData& d, const TPointLink& link);
void SetTailValue(TData& d, const TPointLink& link, const TData& v);
void SetTailString(TData& d, const TPointLink& link, std::string s);
void SetTailSharedString(TData& d, const TPointLink& link, std::shared_ptr<const std::string> text);

// Takes the current value of d: d becomes a copy of its Next, or NULL.
void ConsumeData(TData& d);

std::string ReadTextPoint(TData& d, const TPointLink& link, const std::string& def = {});
// ReadTextPoint for a method that overwrites d with its own result before
// anyone sees d again (it ends with SetTailString on d): an incoming String is
// moved out of d instead of copied. No default.
std::string TakeTextPoint(TData& d, const TPointLink& link);
// ReadTextPoint that hands back a view instead of a copy: of def where the
// default applies, else of the text read, which is kept in buf. The view lasts
// as long as def and buf stay untouched.
std::string_view ReadTextView(TData& d, const TPointLink& link, const std::string& def, std::string& buf);
// A text read as TakeTextPoint reads it, where a String value that shares
// its buffer hands on the buffer instead of a copy.
struct TTextRead {
  std::string Own;
  std::shared_ptr<const std::string> Shared;
  std::string_view View() const { return Shared ? std::string_view(*Shared) : std::string_view(Own); }
};
TTextRead TakeTextShared(TData& d, const TPointLink& link);
int32_t ReadIntPoint(TData& d, const TPointLink& link, int32_t def = 0);
double ReadRealPoint(TData& d, const TPointLink& link, double def = 0.0);
void ReadValuePoint(TData& d, const TPointLink& link, const TData* def, TData& out);
void TakeValue(TData& d, TData& out);
TStream* ReadStreamPoint(TData& d, const TPointLink& link, TStream* def = nullptr);
TArrayRec* ReadArrayPoint(const TPointLink& link);
void AskPoint(TData& out, const TPointLink& link);
int32_t AskInteger(const TPointLink& link);

// ---------------------------------------------------------------- start-up list

void RegisterStartup(std::function<void()> handler);
void RunStartup();
// Drops the handlers that have not run (their objects are going away unstarted).
void ClearStartup();

// ---------------------------------------------------------------- array access

struct TArrayRec {
  std::function<void(const TData& index, const TData& item)> Set;
  std::function<bool(const TData& index, TData& item)> Get;
  std::function<int32_t()> Count;
  std::function<void(const TData& item)> Add;
};

std::unique_ptr<TArrayRec> MakeArrayRecord(std::function<void(const TData&, const TData&)> set,
                                           std::function<bool(const TData&, TData&)> get,
                                           std::function<int32_t()> count, std::function<void(const TData&)> add);

// ---------------------------------------------------------------- fonts and window helpers

struct TFontRec {
  std::string Name;
  uint8_t Size = 8;
  uint8_t Style = 0;  // bold 1, italic 2, underline 4, strike-out 8
  uint32_t Color = 0;
  uint8_t Charset = 1;
};

// Filled in by the window code; the core itself never sees the window library.
struct TWindowHooks {
  int (*ScreenDpi)() = nullptr;      // vertical pixels per inch
  void* (*OwnerWindow)() = nullptr;  // owner of boxes and dialogs
  std::string (*LoadTextResource)(const std::string&) = nullptr;
};
extern TWindowHooks WindowHooks;

int FontHeight(int size);
void ResetFontDpiForTests();  // forget the cached dpi
void* OwnerWindow();
std::string LoadTextResource(const std::string& name);

using TOptionalMethod = std::function<intptr_t(intptr_t, intptr_t)>;
intptr_t CallOptional(const TOptionalMethod& method, intptr_t a, intptr_t b);

// ---------------------------------------------------------------- text routines

// filter(pos, rest): pos is the 1-based position of the occurrence in the text
// as it stands at that moment, rest is the text that follows the occurrence.
// Answer true to replace the occurrence, false to keep it.
using TReplaceFilter = std::function<bool(size_t pos, std::string_view rest)>;

// Replaces every occurrence of s in t by r; replaced text is never searched
// again, and after a kept occurrence the search goes on one byte further.
void ReplaceAll(std::string& t, std::string_view s, std::string_view r, const TReplaceFilter* filter = nullptr);

// t.find(s, from), quicker where s is two bytes or longer.
size_t FindText(std::string_view t, std::string_view s, size_t from);

// 1-based position of the first occurrence of s in t at or after start, or 0.
size_t SearchFrom(std::string_view s, std::string_view t, size_t start);

// s without the blanks and tabs before and after it.
std::string_view TrimBlanksAndTabs(std::string_view s);

// The text on one line of a line-based file: a backslash, CR and LF become
// "\\", "\r" and "\n".
std::string EscapeLineBreaks(std::string_view text);
// The text EscapeLineBreaks gave line: "\\", "\r" and "\n" decoded. Nothing
// when the line holds any other escape or ends in a lone backslash, which
// that encoder never writes.
std::optional<std::string> UnescapeLineBreaks(std::string_view line);
