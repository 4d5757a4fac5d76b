// Command-text rules: help words, "/C", the name cut and the completion
// with an image ending.
#include "driver/run_options.h"

#include "base/ascii.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace tvx {
namespace {

constexpr char Dot = '.';
constexpr std::size_t ExtensionLength = 3;
constexpr std::string_view NoPagingSwitch = "/C";
constexpr std::array<std::string_view, 7> HelpWords = {
    "-H", "/H", "/?", "-?", "?", "--HELP", "--VERSION"};

bool isSeparator(char c) { return c == '/' || c == '\\'; }

/// The first dot that can start an extension: dots of a "." or ".." path
/// segment ("./", "..\" at the start or after a separator) do not.
std::size_t extensionDot(std::string_view text) {
  // From dot to dot: a dot of a dot segment has its separator at most two
  // places before it, so the look back stays short.
  for (std::size_t dot = text.find(Dot); dot != std::string_view::npos;
       dot = text.find(Dot, dot + 1)) {
    std::size_t segmentStart = dot;
    while (segmentStart > 0 && !isSeparator(text[segmentStart - 1]) &&
           dot - segmentStart < 2)
      --segmentStart;
    std::string_view rest = text.substr(segmentStart);
    bool atSegmentStart =
        segmentStart == 0 || isSeparator(text[segmentStart - 1]);
    bool dotSegment =
        atSegmentStart &&
        ((rest.size() >= 2 && rest[0] == Dot && isSeparator(rest[1])) ||
         (rest.size() >= 3 && rest[0] == Dot && rest[1] == Dot &&
          isSeparator(rest[2])));
    if (!dotSegment)
      return dot;
  }
  return std::string_view::npos;
}

/// How many leading characters of `rules` the cutting rules take the name
/// from, and whether the image ending follows them because a blank cut the
/// name.
struct Cut {
  std::size_t length;
  bool blankCut;
};

Cut cutOf(std::string_view rules) {
  if (std::size_t dot = extensionDot(rules); dot != std::string_view::npos)
    return {std::min(rules.size(), dot + 1 + ExtensionLength), false};
  if (std::size_t blank = rules.find(Blank); blank != std::string_view::npos)
    return {blank, true};
  return {rules.size(), false};
}

/// Where the last "/C" of the text starts, or npos: found forwards, as the
/// library searches fast only that way; a text holds few of them.
std::size_t lastSwitchOf(std::string_view text) {
  std::size_t last = std::string_view::npos;
  for (std::size_t at = text.find(NoPagingSwitch); at != std::string_view::npos;
       at = text.find(NoPagingSwitch, at + 1))
    last = at;
  return last;
}

/// Paging for a name taken from the first `nameSourceLength` characters of
/// the text: a "/C" wholly inside them is part of a path, any other is the
/// switch. The last "/C" reaches past the name whenever any does.
bool pagingFor(std::size_t lastSwitch, std::size_t nameSourceLength) {
  return lastSwitch == std::string_view::npos ||
         lastSwitch + NoPagingSwitch.size() <= nameSourceLength;
}

/// Whether the first `length` characters of `text` end in `suffix`: a few
/// bytes compared where they stand.
bool endsIn(std::string_view text, std::size_t length,
            std::string_view suffix) {
  if (length < suffix.size())
    return false;
  for (std::size_t i = 0; i < suffix.size(); ++i)
    if (text[length - suffix.size() + i] != suffix[i])
      return false;
  return true;
}

/// Three characters are looked at, not four with the dot.
/// An ending of more parts (".D64.GZ") is looked at as far as it goes.
bool needsSuffix(std::string_view name, std::string_view suffix) {
  return !endsIn(name, name.size(), suffix.substr(1));
}

} // namespace

CommandText readCommandText(std::span<const std::string> arguments) {
  std::string joined;
  for (const std::string &argument : arguments) {
    if (&argument != &arguments.front())
      joined.push_back(Blank);
    joined.append(argument);
  }
  std::size_t start = joined.find_first_not_of(Blank);
  if (start == std::string::npos)
    return {};
  std::string typedText = joined.substr(start);
  // The text ends at the first carriage return or NUL, as typed text does.
  typedText.erase(std::find_if(typedText.begin(), typedText.end(),
                               [](char c) { return c == '\r' || c == '\0'; }),
                  typedText.end());
  std::string rulesText = typedText;
  for (char &c : rulesText)
    c = asciiUpper(c);
  const std::size_t lastSwitch = lastSwitchOf(rulesText);
  return {std::move(rulesText), std::move(typedText), lastSwitch};
}

namespace {

/// The rules' name for `suffix` as a shape, its cut and the name the help
/// words are compared with: the cut name, before an ending is added to it.
struct RulesName {
  NameShape shape;
  std::string_view helpWord;
  bool blankCut;
};

RulesName rulesNameOf(const CommandText &command, std::string_view suffix) {
  const std::string &text = command.rulesText;
  Cut cut = cutOf(text);
  std::string_view cutPart = std::string_view(text).substr(0, cut.length);
  RulesName rules{{cut.length, {}, true}, cutPart, cut.blankCut};
  // A name cut at a blank has the ending after it, and so ends in it.
  if (cut.blankCut || needsSuffix(cutPart, suffix))
    rules.shape.suffix = suffix;
  rules.shape.pagingEnabled = pagingFor(command.lastSwitch, cut.length);
  return rules;
}

} // namespace

RunOptions parseCommandLine(const CommandText &command,
                            std::string_view suffix) {
  RunOptions options;
  RulesName rules = rulesNameOf(command, suffix);
  std::string word(rules.helpWord);
  if (rules.blankCut)
    word.append(suffix);
  for (std::string_view help : HelpWords)
    options.helpRequested |= word == help;
  options.helpRequested |= word.empty();
  if (options.helpRequested)
    return options;
  options.imageName.assign(command.rulesText, 0, rules.shape.length)
      .append(rules.shape.suffix);
  options.typedName.assign(command.typedText, 0, rules.shape.length)
      .append(rules.shape.suffix);
  options.pagingEnabled = rules.shape.pagingEnabled;
  return options;
}

namespace {

/// Whether two names of the text are the same name: both begin with the
/// text, so only what the shorter part leaves to its suffix is compared.
bool sameName(std::string_view text, const NameShape &a, const NameShape &b) {
  if (a.length + a.suffix.size() != b.length + b.suffix.size())
    return false;
  // Mostly one part with one ending, seen twice.
  if (a.length == b.length)
    return a.suffix.data() == b.suffix.data() || a.suffix == b.suffix;
  const NameShape &shorter = a.length <= b.length ? a : b;
  const NameShape &longer = a.length <= b.length ? b : a;
  std::size_t between = longer.length - shorter.length;
  return text.substr(shorter.length, between) ==
             shorter.suffix.substr(0, between) &&
         shorter.suffix.substr(between) == longer.suffix;
}

} // namespace

namespace {

/// The rounds of names of one command text: the rules' name and the parts
/// with one ending, each round's parts found once for every ending, and
/// only once a round goes past the rules' name.
class NameRounds {
public:
  using TryName = std::function<bool(const NameShape &)>;
  using MayBe = std::function<bool(std::size_t, std::size_t)>;

  NameRounds(const CommandText &command, const TryName &tryName,
             const MayBe &mayBe)
      : text_(command.rulesText), tryName_(tryName), mayBe_(mayBe),
        cut_(cutOf(text_)), lastSwitch_(command.lastSwitch),
        rulesPaging_(pagingFor(lastSwitch_, cut_.length)) {}

  /// The rules' name and then the parts with `suffix`; where `packed` is
  /// given, each of the same names with the packing ending after it.
  /// Whether one was taken.
  bool round(std::string_view suffix, std::string_view packed = {}) {
    const bool packing = !packed.empty();
    // What a name made with the suffix ends in, and one as it stands.
    const std::string_view appendedEnding = packing ? packed : suffix;
    const std::string_view asItStandsEnding =
        packing ? PackingEnding : std::string_view{};
    // The rules' name, as parseCommandLine makes it.
    const bool rulesAppended =
        cut_.blankCut ||
        needsSuffix(std::string_view(text_).substr(0, cut_.length), suffix);
    const NameShape rules{cut_.length, rulesAppended ? suffix : "", true};
    const std::string_view rulesEnding =
        rulesAppended ? appendedEnding : asItStandsEnding;
    if (mayBe(rulesMayBe_, cut_.length, rulesEnding.size()) &&
        tryName_({cut_.length, rulesEnding, rulesPaging_}))
      return true;
    for (Part &part : parts()) {
      if (part.end + appendedEnding.size() > MaxNameLength)
        continue;
      // As it stands where it ends in the suffix, then with it appended;
      // the rules' name was tried already.
      if (endsIn(text_, part.end, suffix) &&
          mayBe(part.mayBe, part.end, asItStandsEnding.size()) &&
          !sameName(text_, {part.end, {}, true}, rules) &&
          tryName_({part.end, asItStandsEnding, part.paging}))
        return true;
      // With one part and the rules' name appended to, that is this name.
      if (rulesAppended && part.end == cut_.length)
        continue;
      if (mayBe(part.mayBe, part.end, appendedEnding.size()) &&
          !sameName(text_, {part.end, suffix, true}, rules) &&
          tryName_({part.end, appendedEnding, part.paging}))
        return true;
    }
    return false;
  }

  /// The parts that end in the packing ending, as they stand.
  bool packedAsTheyStand() {
    for (Part &part : parts())
      if (endsIn(text_, part.end, PackingEnding) &&
          mayBe(part.mayBe, part.end, 0) &&
          tryName_({part.end, {}, part.paging}))
        return true;
    return false;
  }

private:
  /// What `mayBe_` said of names of one leading part with so many
  /// characters added, for the few numbers an ending can add.
  enum class Answer : std::uint8_t { NotAsked, No, Yes };
  static constexpr std::size_t LongestAdded = 15;
  using Answers = std::array<Answer, LongestAdded + 1>;

  struct Part {
    std::size_t end;
    bool paging;
    Answers mayBe{};
  };

  bool mayBe(Answers &answers, std::size_t length, std::size_t added) {
    if (!mayBe_)
      return true;
    if (added > LongestAdded)
      return mayBe_(length, added);
    Answer &answer = answers[added];
    if (answer == Answer::NotAsked)
      answer = mayBe_(length, added) ? Answer::Yes : Answer::No;
    return answer == Answer::Yes;
  }

  /// The parts, longest first: the whole text, then up to each blank
  /// from the last one back, with the paging that goes with each. None
  /// longer than a name can be; an ending's bound is applied for each.
  std::span<Part> parts() {
    if (!partsFound_)
      findParts();
    return parts_;
  }

  /// Finds the parts, once: asked for by every round, found out of line.
  void findParts() {
    partsFound_ = true;
    // The blanks found forwards, as the library searches fast only that
    // way: counted first, so that the parts take one place, on the heap
    // only where they are many, and go in longest first.
    std::size_t count = 1;
    for (std::size_t blank = text_.find(Blank);
         blank != std::string::npos && blank <= MaxNameLength;
         blank = text_.find(Blank, blank + 1))
      count += blank > 0;
    std::span<Part> room(fewParts_);
    if (count > fewParts_.size()) {
      manyParts_.resize(count);
      room = manyParts_;
    }
    room = room.first(count);
    std::size_t left = count;
    for (std::size_t blank = text_.find(Blank);
         blank != std::string::npos && blank <= MaxNameLength;
         blank = text_.find(Blank, blank + 1))
      if (blank > 0)
        room[--left] = {blank, pagingFor(lastSwitch_, blank)};
    if (text_.size() <= MaxNameLength)
      room[--left] = {text_.size(), pagingFor(lastSwitch_, text_.size())};
    parts_ = room.subspan(left);
  }

  const std::string &text_;
  const TryName &tryName_;
  const MayBe &mayBe_;
  const Cut cut_;
  const std::size_t lastSwitch_;
  const bool rulesPaging_;
  Answers rulesMayBe_{};
  // A text has a part or two, seldom more than four.
  std::array<Part, 4> fewParts_{};
  std::vector<Part> manyParts_;
  std::span<Part> parts_;
  bool partsFound_ = false;
};

} // namespace

bool forEachNameToTry(
    const CommandText &command,
    const std::function<bool(const NameShape &)> &tryName,
    const std::function<bool(std::size_t, std::size_t)> &mayBe) {
  NameRounds rounds(command, tryName, mayBe);
  for (std::string_view suffix : ImageSuffixes)
    if (rounds.round(suffix))
      return true;
  if (rounds.packedAsTheyStand())
    return true;
  // Last of all every name of every ending packed, then the endings of
  // the archives of disks.
  for (std::size_t i = 0; i < ImageSuffixes.size(); ++i)
    if (rounds.round(ImageSuffixes[i], PackedEndings[i]))
      return true;
  for (std::string_view suffix : LastEndings)
    if (rounds.round(suffix))
      return true;
  return false;
}

std::vector<NameShape> namesToTry(const CommandText &command) {
  std::vector<NameShape> names;
  forEachNameToTry(command, [&](const NameShape &name) {
    names.push_back(name);
    return false;
  });
  return names;
}

} // namespace tvx
