// Which graphics the terminal has, asked once at start, and the presenter chosen from it.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/terminal/charset.h"
#include "platform/terminal/terminal_driver.h"
#include "platform/tv/driver.h"
#include "platform/vga/presenter.h"
#include "platform/vga/tmux.h"

namespace vga {
namespace {

// Where tmux passes no answer on, nothing comes and the first picture waits what is left of
// kTmuxAnswerBudgetMs after start.
constexpr int kTmuxSecondAskMs = 500;

// Asks under image id 31. KittyOkBefore looks for the same id in the answer, so the two have to
// change together.
constexpr std::string_view kKittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
// SixelLimitFromReply reads the answer to this one.
constexpr std::string_view kGraphicsLimitQuery = "\x1b[?2;4;0S";
// Sent only by TmuxDetectionRequest, where the version decides whether placeholders can be used.
constexpr std::string_view kVersionQuery = "\x1b[>q";
// Every terminal answers the device attributes, and answers in order: once they are in, so is
// whatever answer the queries before them get.
constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";

// Where a device attributes answer (ESC [ ? digits and semicolons c) starts, and its end.
struct Found {
    // npos in begin means nothing was found; callers test that field.
    size_t begin = std::string_view::npos;
    size_t end = std::string_view::npos;
};

// Other answers start with the same three bytes, so each start is tried until one ends in c. In
// ESC [ ? 2;0;800;600 S followed by ESC [ ? 62;4 c, the first try stops at S and the second one
// matches. The end returned lies just past the c, so a caller can search on from there.
Found FindDeviceAttributes(std::string_view reply, size_t from = 0) {
    for (size_t at = reply.find("\x1b[?", from); at != std::string_view::npos;
         at = reply.find("\x1b[?", at + 1)) {
        size_t i = at + 3;
        while (i < reply.size() &&
               (std::isdigit(static_cast<unsigned char>(reply[i])) || reply[i] == ';'))
            ++i;
        if (i < reply.size() && reply[i] == 'c')
            return {at, i + 1};
    }
    return {};
}

// The decimal number at i, 0 when there is none; i ends after its digits.
int ReadNumber(std::string_view text, size_t& i) noexcept {
    // Clamping at every digit keeps value * 10 + 9 at no more than 10485769, which fits an int
    // however long the run of digits is.
    constexpr int kAtMost = 1 << 20;
    int value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min(kAtMost, value * 10 + (text[i] - '0'));
    return value;
}

// Looks for an OK to the id 31 query that starts before limit, the place of the device attributes
// answer. With limit npos, when that answer has not come, the whole reply is searched.
bool KittyOkBefore(std::string_view reply, size_t limit) {
    for (size_t at = reply.find("\x1b_G"); at != std::string_view::npos && at < limit;
         at = reply.find("\x1b_G", at + 1)) {
        // An answer without its terminator is read to the end of the reply: substr takes npos as
        // "all that is left".
        const size_t end = reply.find("\x1b\\", at);
        const std::string_view body =
            reply.substr(at + 3, end == std::string_view::npos ? end : end - at - 3);
        if (body.find("i=31") != std::string_view::npos &&
            body.find(";OK") != std::string_view::npos)
            return true;
    }
    return false;
}

// The name and version of an XTVERSION answer (ESC P > | text ESC \); empty without one.
std::string VersionFromReply(std::string_view reply) {
    constexpr std::string_view kAnswer = "\x1bP>|";
    const size_t at = reply.find(kAnswer);
    if (at == std::string_view::npos)
        return {};
    // An answer cut off before its terminator counts as none, so half a version is not compared
    // later.
    const size_t end = reply.find("\x1b\\", at);
    if (end == std::string_view::npos)
        return {};
    std::string version(reply.substr(at + kAnswer.size(), end - at - kAnswer.size()));
    // The text comes from the terminal, so control characters are taken out and the length is held
    // to 80 before it is kept.
    version.erase(std::remove_if(version.begin(), version.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
                  version.end());
    return version.substr(0, 80);
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view start) {
    // The length test has to come first: std::equal reads as many characters of text as start has.
    return text.size() >= start.size() &&
           std::equal(start.begin(), start.end(), text.begin(), [](char a, char b) {
               // The casts are needed because tolower is undefined for negative values, which a
               // plain char above 0x7F may have.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// What the setting's presenter asks the terminal; empty when nothing.
std::string QuestionsFor(const GraphicsEnvironment& environment) {
    // An empty result means that StartDetection sends nothing and FindingsFromAnswers takes no
    // reply. Inside tmux the three kinds that ask share one request, because
    // TmuxDetectionReplyComplete waits for two device attributes answers and only that request
    // asks for both.
    switch (environment.Setting.Kind) {
        case GraphicsKind::Auto:
            if (environment.LinuxConsole)
                return {};
            return environment.Tmux ? TmuxDetectionRequest() : DetectionRequest();
        case GraphicsKind::Sixel:
            return environment.Tmux ? TmuxDetectionRequest() : SixelLimitRequest();
        case GraphicsKind::Kitty:
            // Nothing of its own; the driver's question about the cell's pixels goes along.
            return environment.Tmux ? TmuxDetectionRequest() : std::string(kDeviceAttributesQuery);
        default:
            return {};
    }
}

constexpr std::string_view kNeedsUtf8 = "No picture: block symbols need a UTF-8 locale";
constexpr std::string_view kTmuxWithoutUtf8 =
    "No picture: inside tmux it needs allow-passthrough or a UTF-8 locale";

// Auto inside tmux: pixels where tmux passes them to a terminal that has them, else symbols.
void ChooseInsideTmux(GraphicsFindings& findings) {
    const GraphicsKind outer = findings.Terminal.Kind;
    const std::string passed =
        findings.Passthrough
            ? "auto inside tmux, which passes sequences through to the terminal outside it"
        : findings.Asked ? "auto inside tmux, which passed on no answer of the terminal outside "
                           "it (allow-passthrough off, or that terminal did not answer)"
                         : "auto inside tmux, and there is no terminal to ask";
    // Passthrough says that the outer terminal's device attributes came back. A kitty OK alone
    // does not set it, so pixels are sent through tmux only when that answer arrived as well.
    if (findings.Passthrough && (outer == GraphicsKind::Sixel || outer == GraphicsKind::Kitty)) {
        findings.Shown = outer;
        findings.ThroughTmux = true;
        // Placeholders are Unicode characters: only where the locale sends them.
        findings.Placeholders =
            outer == GraphicsKind::Kitty && findings.Terminal.Placeholders && findings.Utf8;
        findings.Reason = passed + ": " + GraphicsKindName(outer) + " there";
        if (findings.Placeholders)
            findings.Reason += ", as Unicode placeholders, which tmux keeps";
    } else if (findings.Utf8) {
        // Pixels are ruled out here, either because nothing passes through or because the outer
        // terminal has neither kind. Block symbols are ordinary text to tmux and need only the
        // locale.
        findings.Shown = GraphicsKind::Text;
        findings.Reason = passed +
                          (findings.Passthrough ? ", with neither kitty graphics nor sixel" : "") +
                          ": symbols";
    } else {
        findings.Why = kTmuxWithoutUtf8;
        findings.Reason = passed + "; symbols need a UTF-8 locale";
    }
}

// Auto outside tmux: what the terminal answered.
void ChooseFromTheTerminal(GraphicsFindings& findings, const GraphicsEnvironment& environment) {
    if (environment.LinuxConsole) {
        findings.Reason = "auto: the Linux console (TERM=linux) has no graphics";
        return;
    }
    // Kind is None when nothing usable came back. The reasons below test Shown before Answered
    // because a kitty OK can arrive without the device attributes, which leaves Answered false
    // although Kitty was found.
    findings.Shown = findings.Terminal.Kind;
    if (!findings.Asked)
        findings.Reason = "auto, and there is no terminal to ask";
    else if (findings.Shown == GraphicsKind::Kitty)
        findings.Reason = "auto: the terminal answered the kitty graphics query";
    else if (findings.Shown == GraphicsKind::Sixel)
        findings.Reason = "auto: the device attributes hold 4";
    else if (findings.Terminal.Answered)
        findings.Reason = "auto: neither kitty graphics nor sixel in the answers";
    else
        findings.Reason = "auto: no answer in time";
}

// The choice from the setting and what the terminal said.
void Choose(GraphicsFindings& findings, const GraphicsEnvironment& environment) {
    const GraphicsKind kind = environment.Setting.Kind;
    std::string setting = "VESK_GRAPHICS=" + GraphicsKindName(kind);
    if (kind == GraphicsKind::PngDir)
        setting += ":" + environment.Setting.Directory;
    // The setting opens the reason; the explicit kinds append to it, while Auto replaces it with a
    // reason of its own.
    findings.Reason = setting;
    switch (kind) {
        case GraphicsKind::Auto:
            if (environment.Tmux)
                ChooseInsideTmux(findings);
            else
                ChooseFromTheTerminal(findings, environment);
            break;
        case GraphicsKind::Sixel:
        case GraphicsKind::Kitty:
            // An explicit setting is followed whatever the terminal answered. The answers only
            // decide whether the picture goes through tmux and whether placeholders are used.
            findings.Shown = kind;
            findings.ThroughTmux = findings.Passthrough;
            // Worked out from the version again instead of taken from Terminal.Placeholders,
            // because that field also requires that the answers named Kitty, which a forced choice
            // does not depend on.
            findings.Placeholders = findings.ThroughTmux && findings.Utf8 &&
                                    kind == GraphicsKind::Kitty &&
                                    HasPlaceholders(findings.Terminal.Version);
            if (findings.ThroughTmux)
                findings.Reason += ", passed through tmux";
            else if (environment.Tmux)
                findings.Reason +=
                    ", inside tmux, which passed on no answer of the terminal outside it";
            if (findings.Placeholders)
                findings.Reason += " as Unicode placeholders";
            break;
        case GraphicsKind::Text:
            if (environment.Utf8) {
                findings.Shown = GraphicsKind::Text;
            } else {
                findings.Why = kNeedsUtf8;
                findings.Reason += "; symbols need a UTF-8 locale";
            }
            break;
        case GraphicsKind::PngDir:
            // Whether the directory can be used is not known yet; ChooseFromAnswers corrects the
            // choice when no presenter comes of it.
            findings.Shown = GraphicsKind::PngDir;
            break;
        case GraphicsKind::None:
            break;
    }
}

// Where the text screens have fewer than sixteen colours (or none), a picture still takes the
// terminal's sixteen.
term::TColorMode PictureColors(term::TColorMode textScreens) noexcept {
    return textScreens == term::TColorMode::Direct || textScreens == term::TColorMode::Colors256
               ? textScreens
               : term::TColorMode::Colors16;
}

GraphicsFindings& Chosen() {
    // One instance for the whole program, made on first use. ChooseFromAnswers writes it and
    // ChosenGraphics hands it out; the other ways of finding graphics leave it alone.
    static GraphicsFindings findings;
    return findings;
}

}  // namespace

std::string GraphicsKindName(GraphicsKind kind) {
    switch (kind) {
        case GraphicsKind::Auto:
            return "auto";
        case GraphicsKind::Sixel:
            return "sixel";
        case GraphicsKind::Kitty:
            return "kitty";
        case GraphicsKind::None:
            return "none";
        case GraphicsKind::PngDir:
            return "png";
        case GraphicsKind::Text:
            return "text";
    }
    // Reached only by a value outside the enumeration; the switch has no default, so a compiler
    // can warn when a new kind is not named.
    return "none";
}

std::string DetectionRequest() {
    // The device attributes question has to stay last: DetectionReplyComplete takes its answer as
    // the end of the reply, and anything asked after it could be missed.
    std::string request(kKittyQuery);
    request += kGraphicsLimitQuery;
    request += kDeviceAttributesQuery;
    return request;
}

std::string SixelLimitRequest() {
    // Ends with the device attributes for the same reason as DetectionRequest, so a terminal that
    // ignores the limit question still completes the reply.
    std::string request(kGraphicsLimitQuery);
    request += kDeviceAttributesQuery;
    return request;
}

std::string TmuxDetectionRequest() {
    // One wrapping each: tmux passes on one sequence a wrapping.
    std::string request;
    for (std::string_view question :
         {kKittyQuery, kGraphicsLimitQuery, kVersionQuery, kDeviceAttributesQuery})
        request += WrapForTmux(question);
    // Sent without wrapping, so tmux answers it itself. With the wrapped one above, a full reply
    // holds two device attributes answers: one from tmux and one from the terminal outside it.
    // When only tmux's own arrives, nothing was passed on.
    request += kDeviceAttributesQuery;
    return request;
}

std::optional<Size2> SixelLimitFromReply(std::string_view reply) noexcept {
    constexpr std::string_view kAnswer = "\x1b[?2;0;";
    // Reads width, then height, up to the closing S: ESC [ ? 2;0;1000;800 S gives 1000 x 800. A
    // missing or zero number makes this match fail and the search go on, so a returned limit has
    // both sides positive.
    for (size_t at = reply.find(kAnswer); at != std::string_view::npos;
         at = reply.find(kAnswer, at + 1)) {
        size_t i = at + kAnswer.size();
        const int width = ReadNumber(reply, i);
        // The increment steps over the semicolon, which leaves i on the first digit of the height.
        if (i >= reply.size() || reply[i++] != ';')
            continue;
        const int height = ReadNumber(reply, i);
        if (i < reply.size() && reply[i] == 'S' && width > 0 && height > 0)
            return Size2{width, height};
    }
    return std::nullopt;
}

bool DetectionReplyComplete(std::string_view reply) noexcept {
    // Answers come in the order of the questions and this one is asked last, so the others need no
    // test of their own.
    return FindDeviceAttributes(reply).begin != std::string_view::npos;
}

bool TmuxDetectionReplyComplete(std::string_view reply) noexcept {
    // The second search starts at the end of the first match, so one answer is not counted twice.
    // Where tmux passes nothing on, this stays false and the time budget ends the wait.
    const Found first = FindDeviceAttributes(reply);
    return first.begin != std::string_view::npos &&
           FindDeviceAttributes(reply, first.end).begin != std::string_view::npos;
}

GraphicsKind KindFromReply(std::string_view reply) noexcept {
    const Found attributes = FindDeviceAttributes(reply);
    // Tested before sixel, so a terminal with both gets Kitty. It also works without device
    // attributes: begin is then npos and the whole reply is searched.
    if (KittyOkBefore(reply, attributes.begin))
        return GraphicsKind::Kitty;
    if (attributes.begin == std::string_view::npos)
        return GraphicsKind::None;
    // Cuts off the three bytes ESC [ ? in front and the c at the end: ESC [ ? 62;4 c is 8 bytes
    // long and leaves the 4 bytes "62;4".
    std::string_view params =
        reply.substr(attributes.begin + 3, attributes.end - attributes.begin - 4);
    while (!params.empty()) {
        const size_t semicolon = params.find(';');
        // Whole parameters are compared, so 14 or 42 does not pass for 4. With "62;4" the first
        // round sees "62" and the second sees "4", which means sixel. For the last parameter
        // semicolon is npos and substr takes the rest.
        if (params.substr(0, semicolon) == "4")
            return GraphicsKind::Sixel;
        if (semicolon == std::string_view::npos)
            break;
        params.remove_prefix(semicolon + 1);
    }
    return GraphicsKind::None;
}

bool HasPlaceholders(std::string_view version) noexcept {
    // No version number is looked at for this one; the name alone is enough.
    if (StartsWithIgnoringCase(version, "ghostty"))
        return true;
    if (!StartsWithIgnoringCase(version, "kitty("))
        return false;
    // The length of "kitty(", so reading starts at the major number. "kitty(0.28.1)" gives 0 and
    // 28 and passes, "kitty(0.27.0)" does not, and from major 1 on the minor number no longer
    // matters.
    size_t i = 6;
    const int major = ReadNumber(version, i);
    if (i >= version.size() || version[i++] != '.')
        return false;
    const int minor = ReadNumber(version, i);
    return major > 0 || minor >= 28;
}

TerminalAnswers AnswersFromReply(std::string_view reply) noexcept {
    TerminalAnswers answers;
    answers.Answered = DetectionReplyComplete(reply);
    answers.Kind = KindFromReply(reply);
    answers.SixelLimit = SixelLimitFromReply(reply);
    answers.Version = VersionFromReply(reply);
    // Has to follow Kind and Version, since it is derived from both. A reply to DetectionRequest
    // normally carries no version, as that request does not ask for one, so this is then false.
    answers.Placeholders = answers.Kind == GraphicsKind::Kitty && HasPlaceholders(answers.Version);
    return answers;
}

TerminalAnswers OuterAnswersFromReply(std::string_view reply) noexcept {
    // tmux answers its own question at once; the outer terminal's answers take the way out
    // and back, so they come after it.
    const Found tmuxOwn = FindDeviceAttributes(reply);
    // Without tmux's own answer the two sources cannot be told apart, so nothing is credited to
    // the outer terminal.
    if (tmuxOwn.begin == std::string_view::npos)
        return {};
    // Only tmux's answer is cut out; the text on both sides of it stays. From ESC [ ? 1;2 c ESC [
    // ? 62;4 c the second answer remains and yields sixel. Had only the first one come, no device
    // attributes would remain and Answered would be false.
    std::string outer(reply.substr(0, tmuxOwn.begin));
    outer += reply.substr(tmuxOwn.end);
    return AnswersFromReply(outer);
}

GraphicsEnvironment EnvironmentForGraphics() {
    GraphicsEnvironment environment;
    const char* value = std::getenv("VESK_GRAPHICS");
    // A value it does not know is taken as auto rather than switching graphics off unasked.
    environment.Setting = ParseGraphicsSetting(value ? value : "").value_or(GraphicsSetting{});
    const char* tmux = std::getenv("TMUX");
    const char* term = std::getenv("TERM");
    // A variable that is set but empty counts as not being inside tmux.
    environment.Tmux = tmux != nullptr && *tmux != '\0';
    environment.LinuxConsole = term != nullptr && std::string_view(term) == "linux";
    environment.Utf8 = term::LocaleIsUtf8();
    TTerminalDriver::TSetup text = TTerminalDriver::Examine();
    // Mode is read and Charset then moved out of text, which is not used after that.
    environment.Colors = PictureColors(text.Mode);
    environment.Charset = std::move(text.Charset);
    return environment;
}

void StartDetection(TDriver& driver, const GraphicsEnvironment& environment) {
    // Only sends; FindingsFromAnswers takes the reply later. It works out the questions again from
    // the environment to know whether there is a reply to take, so both calls need the same
    // environment.
    const std::string questions = QuestionsFor(environment);
    if (questions.empty())
        return;
    // The completion test has to match the request: the tmux one asks for device attributes twice,
    // the others once.
    if (environment.Tmux)
        driver.SendQuery(questions, TmuxDetectionReplyComplete, kTmuxAnswerBudgetMs);
    else
        driver.SendQuery(questions, DetectionReplyComplete, kAnswerBudgetMs);
}

GraphicsFindings FindingsFromAnswers(TDriver& driver, const GraphicsEnvironment& environment) {
    GraphicsFindings findings;
    findings.Setting = environment.Setting;
    findings.Tmux = environment.Tmux;
    findings.Utf8 = environment.Utf8;
    findings.Questions = QuestionsFor(environment);
    if (!findings.Questions.empty()) {
        findings.Asked = true;
        // This is the time allowed, not the time that passed.
        findings.WaitedMs = environment.Tmux ? kTmuxAnswerBudgetMs : kAnswerBudgetMs;
        findings.Reply = driver.TakeReply();
        // A terminal that does not know a question may have shown some of it.
        driver.Invalidate();
    }
    if (environment.Tmux) {
        findings.Terminal = OuterAnswersFromReply(findings.Reply);
        // tmux eats answers it takes for those to its own questions, which it asks the outer
        // terminal as it starts: VESK started with tmux may have lost them. Asked again now,
        // once, where tmux answered and the outer terminal did not.
        if (!findings.Terminal.Answered && findings.Asked &&
            DetectionReplyComplete(findings.Reply)) {
            // Reached only when tmux's own answer is in the reply and the outer terminal's is not.
            // This asks the full set of questions again under its own, separate time limit.
            const std::string again =
                driver.Query(TmuxDetectionRequest(), TmuxDetectionReplyComplete, kTmuxSecondAskMs);
            // The second reply is read by itself. Joined to the first it would hold two answers
            // from tmux; only the first would be cut out, and the other would pass for the outer
            // terminal's. Reply still collects both texts as a record.
            findings.Terminal = OuterAnswersFromReply(again);
            findings.Reply += again;
            findings.WaitedMs += kTmuxSecondAskMs;
        }
        // An answer from outside is the proof that sequences get through, so no tmux option has to
        // be read.
        findings.Passthrough = findings.Terminal.Answered;
    } else {
        findings.Terminal = AnswersFromReply(findings.Reply);
    }
    // Comes last because it reads Asked, Utf8, Passthrough and Terminal, which are filled in
    // above.
    Choose(findings, environment);
    return findings;
}

std::unique_ptr<Presenter> PresenterFor(TDriver& driver, const GraphicsFindings& findings,
                                        const GraphicsEnvironment& environment) {
    PresenterOptions options;
    options.Charset = environment.Charset;
    options.ThroughTmux = findings.ThroughTmux;
    options.Placeholders = findings.Placeholders;
    options.Colors = environment.Colors;
    // Follows Shown, the outcome, and not the setting. A result of null means that no picture is
    // shown; callers have to expect it.
    switch (findings.Shown) {
        case GraphicsKind::Sixel:
            return MakeSixelPresenter(driver, findings.Terminal.SixelLimit, std::move(options));
        case GraphicsKind::Kitty:
            return MakeKittyPresenter(driver, std::move(options));
        case GraphicsKind::PngDir:
            return MakePngDirPresenter(environment.Setting.Directory);
        case GraphicsKind::Text:
            return MakeTextPresenter(driver, std::move(options));
        default:
            return nullptr;
    }
}

GraphicsFindings FindGraphics(TDriver& driver) {
    const GraphicsEnvironment environment = EnvironmentForGraphics();
    // Runs the whole detection without making a presenter or changing what ChosenGraphics returns.
    StartDetection(driver, environment);
    return FindingsFromAnswers(driver, environment);
}

GraphicsFindings FindGraphicsWithoutTerminal() {
    const GraphicsEnvironment environment = EnvironmentForGraphics();
    // Asked stays false and no answers are filled in, so Auto gives the reason that there is no
    // terminal to ask.
    GraphicsFindings findings;
    findings.Setting = environment.Setting;
    findings.Tmux = environment.Tmux;
    findings.Utf8 = environment.Utf8;
    Choose(findings, environment);
    return findings;
}

const GraphicsFindings& ChosenGraphics() {
    // A reference to the shared findings: they hold their defaults until ChooseFromAnswers has
    // run, and change in place when it runs.
    return Chosen();
}

std::unique_ptr<Presenter> ChoosePresenter(TDriver& driver, const GraphicsSetting& setting,
                                           bool knownWithout) {
    // Built by hand, so VESK_GRAPHICS, TMUX, TERM and the locale are not read. knownWithout is
    // passed on as LinuxConsole, which makes Auto ask nothing and choose no graphics; an explicit
    // kind is not affected by it.
    GraphicsEnvironment environment;
    environment.Setting = setting;
    environment.LinuxConsole = knownWithout;
    StartDetection(driver, environment);
    return PresenterFor(driver, FindingsFromAnswers(driver, environment), environment);
}

namespace {

// The presenter the answers choose, the choice kept for the rest of the run.
std::unique_ptr<Presenter> ChooseFromAnswers(TDriver& driver,
                                             const GraphicsEnvironment& environment) {
    // Stored before the presenter is made, so the correction below changes the kept copy that
    // ChosenGraphics returns.
    Chosen() = FindingsFromAnswers(driver, environment);
    std::unique_ptr<Presenter> presenter = PresenterFor(driver, Chosen(), environment);
    // Null is the ordinary result for None. For PngDir it means that the directory could not be
    // used, so the kept choice is changed to None, with a reason that can be shown.
    if (presenter == nullptr && Chosen().Shown == GraphicsKind::PngDir) {
        Chosen().Shown = GraphicsKind::None;
        Chosen().Why = "No picture: " + environment.Setting.Directory + " cannot be written";
    }
    return presenter;
}

}  // namespace

std::unique_ptr<Presenter> ChoosePresenterFromEnvironment(TDriver& driver) {
    const GraphicsEnvironment environment = EnvironmentForGraphics();
    // Sends and collects in one go; EnvironmentPresenterFactory does the same two steps apart.
    StartDetection(driver, environment);
    return ChooseFromAnswers(driver, environment);
}

std::function<std::unique_ptr<Presenter>()> EnvironmentPresenterFactory(TDriver& driver) {
    const GraphicsEnvironment environment = EnvironmentForGraphics();
    StartDetection(driver, environment);
    // The questions are already sent, and the answers are taken when the function is called, so
    // other start-up work can run while they travel. environment is copied, which keeps it the
    // same for both halves; driver is held by reference and has to outlive the returned function.
    return [&driver, environment] { return ChooseFromAnswers(driver, environment); };
}

}  // namespace vga
