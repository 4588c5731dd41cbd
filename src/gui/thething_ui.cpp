// Builds the main window's controls with the names, texts, sizes and
// positions of the window's design. Handlers are connected in thething.cpp.
#include "gui/thething.h"

#include "core/game/weaponnames.h"
#include "gui/widgets/imagebutton.h"
#include "gui/widgets/pictures.h"
#include "gui/widgets/spinedit.h"
#include "gui/widgets/weblinks.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>

namespace {

// Gives a new widget its object name and geometry, then returns the same pointer with its own
// type, so callers can create, place and keep a control in one expression. Names are plain ASCII,
// so Latin-1 conversion is enough.
template <typename W> W* place(W* widget, const char* name, int x, int y, int w, int h)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

// The label is a child of parent, so Qt deletes it with the parent; no other ownership is kept.
QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h)
{
    auto* l = place(new QLabel(text, parent), name, x, y, w, h);
    return l;
}

// A flat button draws no raised bevel of its own, so on the green-on-black panels it appears as
// text on the panel's background.
QPushButton* flatButton(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h)
{
    auto* b = place(new QPushButton(text, parent), name, x, y, w, h);
    b->setFlat(true);
    return b;
}

// Makes an invisible label that only stores a picture for later use. It has no position; its size
// comes from the pixmap, so an empty QPixmap gives a 0×0 label. Hiding it keeps it out of the
// layout while its pixmap stays readable through holder->pixmap().
QLabel* hiddenPicture(QWidget* parent, const char* name, const QPixmap& pixmap)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setPixmap(pixmap);
    l->resize(pixmap.size());
    l->hide();
    return l;
}

// A raised panel that fills its own background, so when shown it paints over the controls beneath
// it rather than letting them show through.
QFrame* panel(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* f = place(new QFrame(parent), name, x, y, w, h);
    f->setFrameShape(QFrame::Panel);
    f->setFrameShadow(QFrame::Raised);
    f->setAutoFillBackground(true);
    return f;
}

} // namespace

// Returns a loader that fetches the picture the first time it is called and caches it in holder's
// pixmap. Later calls return the cached copy. If Pictures::get gives a null pixmap, nothing is
// cached and the next call tries again. The lambda keeps a raw pointer, so holder must outlive the
// returned function.
std::function<QPixmap()> Tthething::pressedPicture(QLabel* holder, const QString& name, QSize size)
{
    return [holder, name, size] {
        // The null check is the cache test: only an empty holder triggers a load.
        if (holder->pixmap().isNull()) holder->setPixmap(Pictures::get(name, size));
        return holder->pixmap();
    };
}

// Sets up the window, palette, font and size, then builds the control groups. The edit-frame loop
// at the end must run after every builder, because it only recolours line edits that already
// exist.
void Tthething::buildControls()
{
    setObjectName(QStringLiteral("thething"));
    setWindowTitle(Caption);
    // Only the title bar, system menu, minimise and close are requested, and the fixed-size hint
    // removes resizing on Windows.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Every colour role is green on black. Child widgets inherit this palette unless they override
    // a role, as the about labels and line edits do below.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, QColor(0, 255, 0));
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::AlternateBase, QColor(0, 40, 0));
    pal.setColor(QPalette::Text, QColor(0, 255, 0));
    pal.setColor(QPalette::Button, QColor(0, 48, 0));
    pal.setColor(QPalette::ButtonText, QColor(0, 255, 0));
    pal.setColor(QPalette::Highlight, QColor(0, 128, 0));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::ToolTipBase, Qt::black);
    pal.setColor(QPalette::ToolTipText, QColor(0, 255, 0));
    // Frames and bevels in greens, so boxes stand out on the black window.
    pal.setColor(QPalette::Light, QColor(0, 200, 0));
    pal.setColor(QPalette::Midlight, QColor(0, 150, 0));
    pal.setColor(QPalette::Mid, QColor(0, 110, 0));
    pal.setColor(QPalette::Dark, QColor(0, 90, 0));
    pal.setColor(QPalette::Shadow, QColor(0, 60, 0));
    setPalette(pal);
    // Without auto-fill the black Window colour would not be painted behind the controls.
    setAutoFillBackground(true);

    QFont font(QStringLiteral("Comic Sans MS"));
    font.setPixelSize(11);
    setFont(font);
    // The width is the control column (0–404) plus the chat panel (x 404, width 258): 404 + 258 =
    // 662. The height, 376, matches the chat and about panels.
    setFixedSize(662, 376);

    buildTeamControls();
    buildWeaponControls();
    buildOptionControls();
    buildImageButtons();
    buildChatPanel();
    buildHiddenPanels();
    buildAboutPanel();

    stat = label(this, "stat", QString(), 8, 232, 146, 18);
    // Hints start enabled.
    enahnt = place(new QCheckBox(QStringLiteral("Enable Hints"), this), "enahnt", 8, 252, 146, 20);
    enahnt->setChecked(true);

    // The style draws an edit's frame in a darker shade of the window colour,
    // invisible on black: give the edits a green one (no style sheet, which
    // would slow the start).
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        // The editable teams combo owns an internal QLineEdit whose parent is the combo. It is
        // skipped so the combo keeps its normal look. findChildren searches recursively, so edits
        // inside panels, such as stred, Edit1 and Edit2, are still recoloured.
        if (qobject_cast<QComboBox*>(edit->parentWidget())) continue;
        QPalette editPalette = edit->palette();
        editPalette.setColor(QPalette::Window, QColor(0, 190, 0));
        edit->setPalette(editPalette);
    }
}

// Builds the team column (combo, add button, status labels, worm list and energy editor) and two
// hidden panels that open beside it over the weapon area.
void Tthething::buildTeamControls()
{
    teams = place(new QComboBox(this), "teams", 8, 8, 150, 22);
    // Editable with NoInsert: text can be typed into the combo, but pressing Enter never adds a
    // new item to the list.
    teams->setEditable(true);
    teams->setInsertPolicy(QComboBox::NoInsert);
    teams->setToolTip(QStringLiteral("Teams: Select a team to view and change its worms and weapons"));
    ch = place(new QPushButton(QStringLiteral("Add"), this), "ch", 162, 8, 34, 22);
    ch->setToolTip(QStringLiteral("Add a human or computer team, or edit a computer team's strength"));
    percom = label(this, "percom", QString(), 8, 32, 60, 16);
    ip = label(this, "ip", QString(), 70, 32, 124, 16);
    playerteam = label(this, "playerteam", QString(), 8, 48, 186, 16);
    Worms = place(new QListWidget(this), "Worms", 8, 66, 186, 110);
    Worms->setToolTip(QStringLiteral("Worms: click a worm to change its energy"));
    energy = place(new QLineEdit(this), "energy", 8, 180, 50, 22);
    // Energy text is limited to five characters; no numeric validator is set here.
    energy->setMaxLength(5);
    energy->setToolTip(QStringLiteral("Energy Changer"));
    ce = place(new QPushButton(QStringLiteral("Change &Energy"), this), "ce", 62, 180, 132, 22);
    ce->setToolTip(QStringLiteral("Energy Changer"));
    amountwLabel = label(this, "amountwLabel", QStringLiteral("Amount of worms :"), 8, 206, 110, 22);
    amountw = place(new SpinEdit(0, 255, 3, this), "amountw", 120, 206, 74, 22);
    amountw->setToolTip(QStringLiteral("Amount of worms"));
    // Usable once a team is chosen.
    for (QWidget* w : std::initializer_list<QWidget*>{Worms, energy, ce, amountw})
        w->setEnabled(false);

    // The menu is only built here, with no position; editcomp starts disabled until something
    // elsewhere enables it.
    teamaddpop = new QMenu(this);
    teamaddpop->setObjectName(QStringLiteral("teamaddpop"));
    MakeHumanTeam1 = teamaddpop->addAction(QStringLiteral("Add Human Team"));
    MakeHumanTeam1->setObjectName(QStringLiteral("MakeHumanTeam1"));
    MakeComputerTeam1 = teamaddpop->addAction(QStringLiteral("Add Computer Team"));
    MakeComputerTeam1->setObjectName(QStringLiteral("MakeComputerTeam1"));
    editcomp = teamaddpop->addAction(QStringLiteral("Edit Computer Strength"));
    editcomp->setObjectName(QStringLiteral("editcomp"));
    editcomp->setEnabled(false);

    // Panel for choosing who controls a new team. It starts hidden and lies over the weapon list
    // at x 198.
    addhum = panel(this, "addhum", 198, 40, 200, 160);
    label(addhum, "addhumLabel", QStringLiteral("Who controls the team?"), 6, 4, 188, 18);
    teamcontrol = place(new QListWidget(addhum), "teamcontrol", 6, 24, 188, 100);
    Button1 = flatButton(addhum, "Button1", QStringLiteral("Ok"), 6, 128, 90, 24);
    SpeedButton4 = flatButton(addhum, "SpeedButton4", QStringLiteral("Cancel"), 104, 128, 90, 24);
    addhum->hide();

    compstrengthpan = panel(this, "compstrengthpan", 198, 60, 160, 84);
    label(compstrengthpan, "strengthLabel", QStringLiteral("Input Strength"), 6, 4, 120, 18);
    SpeedButton6 = flatButton(compstrengthpan, "SpeedButton6", QStringLiteral("X"), 134, 4, 20, 20);
    stred = place(new QLineEdit(compstrengthpan), "stred", 6, 26, 148, 22);
    // The 1–100 range appears only in the tooltip; the edit itself does not restrict its input.
    stred->setToolTip(QStringLiteral("Strength from 1 (strong) to 100 (weak)"));
    SpeedButton5 = flatButton(compstrengthpan, "SpeedButton5", QStringLiteral("Ok"), 6, 54, 148, 24);
    compstrengthpan->hide();
}

// The name list (x 198–322) and the value list (x 324–358) share the same top and height of 176,
// so row n in one sits beside row n in the other. The value box and slider stay disabled until a
// weapon is clicked.
void Tthething::buildWeaponControls()
{
    wepsnames = place(new QListWidget(this), "wepsnames", 198, 8, 124, 176);
    // The row index of each name is used directly as the weapon index when reading and writing
    // stocks.
    wepsnames->addItems(WeaponNames());
    wepsnames->setToolTip(QStringLiteral("Weapons: Select a weapon to view the amount that the selected team "
                                         "begins with. (Secret Weapons at Bottom)"));
    wepsnames->setEnabled(false);
    wepsnames->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    wepislist = place(new QListWidget(this), "wepislist", 324, 8, 34, 176);
    // The value list scrolls with the weapon list (see connectHandlers).
    wepislist->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    wepislist->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    wepislist->setToolTip(QStringLiteral("Weapon Value Viewer "));
    wepamount = place(new SpinEdit(0, 255, 3, this), "wepamount", 360, 8, 44, 22);
    wepamount->setToolTip(QStringLiteral("Weapon Value Box"));
    wepamount->setEnabled(false);
    wepslide = place(new QSlider(Qt::Horizontal, this), "wepslide", 198, 188, 206, 20);
    // The slider's 0–255 range matches the value box, so either control can show any stock the
    // other accepts.
    wepslide->setRange(0, 255);
    wepslide->setTickPosition(QSlider::NoTicks);
    wepslide->setToolTip(QStringLiteral("Weapon Value Slider"));
    wepslide->setEnabled(false);
}

// Creates the six game-option rows from a table. Each entry points to the member that receives its
// SpinEdit, so adding a row only means adding an entry.
void Tthething::buildOptionControls()
{
    struct Option
    {
        SpinEdit** control;
        const char* name;
        const char* caption;
        int tag, min, max, length;
        const char* hint;
    };
    // tag is a number from 1 to 6 stored in each box's Tag. min and max bound the box. Girder
    // Restriction alone allows 0–65535 with five digits; the others allow up to 255.
    const Option options[] = {
        {&Gravity, "Gravity", "Gravity :", 1, 1, 255, 3,
         "Gravity :  Percentage of normal. Affects the downward acceleration of anything that falls."},
        {&Friction, "Friction", "Friction :", 2, 0, 255, 3,
         "Friction: 0=Sticky, 100=Slippy, >100=Accelerative."},
        {&Boobys, "Boobys", "Booby Crates :", 3, 0, 255, 3,
         "Booby Trapped Crates: The percentage weapon crates that explode when you touch them."},
        {&Ropeswings, "Ropeswings", "Repeat Swings :", 4, 0, 255, 3,
         "Repeat swings: A value greater than 127 is classed as infinite."},
        {&Mineac, "Mineac", "Mine Activation Delay :", 5, 0, 255, 3,
         "Mine Activation Delay: The time in seconds between dropping a mine and the mine starting to tick."},
        {&Girdres, "Girdres", "Girder Restriction :", 6, 0, 65535, 5,
         "Girder Restriction: The maximum distance away that you can place a girder (in pixels)."},
    };
    // Rows start at y 214 and step by 26, giving y values 214, 240, 266, 292, 318 and 344. The
    // last box ends at 366, inside the window's height of 376.
    int y = 214;
    for (const Option& o : options) {
        // The label is created unnamed and then renamed from its option name, for example
        // "Gravity" becomes "GravityLabel".
        auto* caption = label(this, "", QString::fromLatin1(o.caption), 198, y, 146, 22);
        caption->setObjectName(QString::fromLatin1(o.name) + QStringLiteral("Label"));
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* box = place(new SpinEdit(o.min, o.max, o.length, this), o.name, 346, y, 58, 22);
        box->Tag = o.tag;
        box->setToolTip(QString::fromLatin1(o.hint));
        *o.control = box;
        y += 26;
    }
}

// Creates the four picture buttons and their two pop-up menus. The hidden up/down labels store the
// button pictures; only the about button receives its pictures here.
void Tthething::buildImageButtons()
{
    go = place(new ImageButton(this), "go", 4, 284, 70, 88);
    go->setToolTip(QStringLiteral("Start the game"));
    scheme = place(new ImageButton(this), "scheme", 78, 283, 73, 89);
    scheme->setToolTip(QStringLiteral("Load / Save Scheme"));
    reg = place(new ImageButton(this), "reg", 153, 287, 69, 85);
    // The reg and about pictures are larger than their buttons (72×91 on 69×85, 100×120 on 50×60),
    // so scaled contents shrink them to fit.
    reg->setScaledContents(true);
    about = place(new ImageButton(this), "about", 148, 218, 50, 60);
    about->setScaledContents(true);
    about->setToolTip(QStringLiteral("About"));

    // Released pictures are needed for the first paint; pressed ones are made at the first press.
    up = hiddenPicture(this, "up", Pictures::get(QStringLiteral("go-up"), {70, 88}));
    // The pressed labels start empty (size 0×0) and are filled by pressedPicture on first use.
    down = hiddenPicture(this, "down", QPixmap());
    schemeup = hiddenPicture(this, "schemeup", Pictures::get(QStringLiteral("scheme-up"), {70, 88}));
    schemedown = hiddenPicture(this, "schemedown", QPixmap());
    regup = hiddenPicture(this, "regup", Pictures::get(QStringLiteral("reg-up"), {72, 91}));
    regdown = hiddenPicture(this, "regdown", QPixmap());
    aboutup = hiddenPicture(this, "aboutup", Pictures::get(QStringLiteral("about-up"), {100, 120}));
    aboutdown = hiddenPicture(this, "aboutdown", QPixmap());
    // The about button carries its released picture from the design; the others get theirs at creation.
    about->setPictures(aboutup->pixmap(),
                       pressedPicture(aboutdown, QStringLiteral("about-down"), {100, 120}));

    schemepop = new QMenu(this);
    schemepop->setObjectName(QStringLiteral("schemepop"));
    SaveScheme1 = schemepop->addAction(QStringLiteral("Save Scheme"));
    SaveScheme1->setObjectName(QStringLiteral("SaveScheme1"));
    LoadScheme1 = schemepop->addAction(QStringLiteral("Load Scheme"));
    LoadScheme1->setObjectName(QStringLiteral("LoadScheme1"));

    regpop = new QMenu(this);
    regpop->setObjectName(QStringLiteral("regpop"));
    // Right-to-left layout places the menu's text and check space mirrored.
    regpop->setLayoutDirection(Qt::RightToLeft);
    GotoHelpForum1 = regpop->addAction(QStringLiteral("Go to Help Forum"));
    GotoHelpForum1->setObjectName(QStringLiteral("GotoHelpForum1"));
    ViewDocumentation1 = regpop->addAction(QStringLiteral("View Documentation"));
    ViewDocumentation1->setObjectName(QStringLiteral("ViewDocumentation1"));
    MakeCommentSuggestionBugReportetc1 =
        regpop->addAction(QStringLiteral("Make Comment, Suggestion, Bug Report etc"));
    MakeCommentSuggestionBugReportetc1->setObjectName(QStringLiteral("MakeCommentSuggestionBugReportetc1"));
}

// Builds the right-hand column: a read-only chat log, a message line, an option checkbox and the
// emergency-start button. The panel exactly fills x 404–662 and the full height, and it starts
// hidden.
void Tthething::buildChatPanel()
{
    Panel1 = place(new QFrame(this), "Panel1", 404, 0, 258, 376);
    Memo1 = place(new QPlainTextEdit(Panel1), "Memo1", 4, 4, 250, 272);
    Memo1->setReadOnly(true);
    Memo1->setUndoRedoEnabled(false); // a log only grows: no undo history to keep
    Memo1->setToolTip(QStringLiteral("Chat Viewer"));
    Label18 = label(Panel1, "Label18", QStringLiteral("Type Here:"), 4, 280, 64, 22);
    Edit1 = place(new QLineEdit(Panel1), "Edit1", 70, 280, 184, 22);
    Edit1->setToolTip(QStringLiteral("Type Here to send your message"));
    CheckBox1 = place(new QCheckBox(QStringLiteral("Show helpful connection failed message"), Panel1),
                      "CheckBox1", 4, 306, 250, 20);
    // The longer connection-failed message is on by default.
    CheckBox1->setChecked(true);
    CheckBox1->setToolTip(QStringLiteral("Turn off to reduce the size of the connection failed message"));
    SpeedButton1 = flatButton(Panel1, "SpeedButton1",
                              QStringLiteral("Emergency Start ( see hint for description)"), 4, 330, 250, 40);
    SpeedButton1->setToolTip(QStringLiteral("Only use this when you know or have a strong suspision that one "
                                            "or more of the users doesn't have the "
                                            "quillmark. This is especially useful if you are not the host, "
                                            "as most controls are disabled when you are a "
                                            "player."));
    Panel1->hide();
}

// Builds two hidden overlays: the code-entry panel and the bsl picture panel.
void Tthething::buildHiddenPanels()
{
    hiddenpan = panel(this, "hiddenpan", 20, 70, 364, 140);
    Label8 =
        label(hiddenpan, "Label8", QStringLiteral("OOOOHooooooOOOOOOOOHHHHHHHHHOoooooooo"), 8, 6, 348, 18);
    Label9 = label(hiddenpan, "Label9", QStringLiteral("You've found a secret bit >>:)"), 8, 26, 348, 18);
    Label10 = label(hiddenpan, "Label10", QStringLiteral("Type in a code to access something cool"), 8, 46,
                    348, 18);
    Edit2 = place(new QLineEdit(hiddenpan), "Edit2", 8, 70, 348, 22);
    SpeedButton3 = flatButton(hiddenpan, "SpeedButton3", QStringLiteral("&Try It"), 8, 100, 170, 28);
    SpeedButton2 = flatButton(hiddenpan, "SpeedButton2", QStringLiteral("Cancel"), 186, 100, 170, 28);
    hiddenpan->hide();

    // bsl is created with zero height. Its picture and Close button lie below that height and are
    // clipped until the frame is given a height.
    bsl = panel(this, "bsl", 0, 0, 404, 0);
    bigscar = place(new QLabel(bsl), "bigscar", 0, 0, 404, 346);
    // The picture is stretched to fill the 404×346 label, whatever its own size.
    bigscar->setScaledContents(true);
    SpeedButton7 = flatButton(bsl, "SpeedButton7", QStringLiteral("Close"), 162, 348, 80, 24);
    bsl->hide();
}

// Builds the credits panel over the control column. It starts at zero height, so it covers nothing
// until it is resized. Its backing picture and back-button pictures are loaded later by
// loadAboutPictures.
void Tthething::buildAboutPanel()
{
    const QColor lime(0, 255, 0);
    const auto colour = [](QLabel* l, const QColor& c) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, c);
        l->setPalette(pal);
    };
    // Each call builds a fresh QFont from only family, size and weight, so nothing else is
    // inherited from the window's font.
    const auto font = [](QLabel* l, const char* family, int pixels, bool bold) {
        QFont f(QString::fromLatin1(family));
        f.setPixelSize(pixels);
        f.setBold(bold);
        l->setFont(f);
    };

    aboutpanel = place(new QFrame(this), "aboutpanel", 0, 0, 404, 0);
    aboutpanel->setAutoFillBackground(true);
    // The backing label is as tall as the window (376), while its picture is 404×333. Centring
    // leaves about 21 pixels of panel background above and below the picture.
    aboutbacking = place(new QLabel(aboutpanel), "aboutbacking", 0, 0, 404, 376);
    aboutbacking->setAlignment(Qt::AlignCenter);
    Label16 = label(aboutpanel, "Label16", QStringLiteral("Version : 1.0"), 1, 9, 402, 20);
    Label16->setAlignment(Qt::AlignHCenter);
    colour(Label16, lime);
    font(Label16, "Engravers MT", 13, true);
    Label7 = label(
        aboutpanel, "Label7",
        QStringLiteral("Quillmark was made by Pellow and Marro. We hope you have as much fun with it as we "
                       "had making it! A big thank you to all our beta testers and to everyone who gave "
                       "us ideas."),
        8, 32, 388, 100);
    Label7->setAlignment(Qt::AlignHCenter);
    Label7->setWordWrap(true);
    colour(Label7, Qt::white);
    font(Label7, "Comic Sans MS", 13, true);
    st1 =
        label(aboutpanel, "st1",
              QStringLiteral("Programming : the Programmer   Game : the makers of Worms 2"), 8, 137, 388, 20);
    st2 = label(aboutpanel, "st2",
                QStringLiteral("Head Research : the Head Researcher\nBeta Testing : the Beta Testers"), 8,
                161, 388, 28);
    Label11 =
        label(aboutpanel, "Label11",
              QStringLiteral("Documentation : the Documentation Writer\nScheme Documentation : the Scheme "
                             "Documentation Writer"),
              8, 192, 388, 46);
    // Centred and top-aligned, so the two-line credits grow downward from the same top edge.
    for (QLabel* credit : {st1, st2, Label11})
        credit->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    goback = place(new ImageButton(aboutpanel), "goback", 4, 242, 25, 81);
    // Its pictures are made when the panel first opens (loadAboutPictures).
    st4 = label(
        aboutpanel, "st4",
        QStringLiteral("Greetings to all our friends and supporters, to everyone on the forum, and to every "
                       "worm that ever went down fighting."),
        36, 248, 360, 100);
    st4->setAlignment(Qt::AlignHCenter);
    st4->setWordWrap(true);
    // Both link labels show a hand cursor; their click handling is not set up in this builder.
    ad = label(aboutpanel, "ad", WebLinks::programPage(), 8, 358, 240, 16);
    ad->setCursor(Qt::PointingHandCursor);
    Label12 = label(aboutpanel, "Label12", WebLinks::authorPage(), 256, 358, 146, 16);
    Label12->setCursor(Qt::PointingHandCursor);
    // Puts the panel above the sibling widgets that already exist at this point.
    aboutpanel->raise();
}

// Fetches the about pictures only on the first call. A non-null backing pixmap means the work is
// already done, so later calls return at once. If the backing picture comes back null, the next
// call tries again and sets the goback pictures once more.
void Tthething::loadAboutPictures()
{
    if (!aboutbacking->pixmap().isNull()) return;
    aboutbacking->setPixmap(Pictures::get(QStringLiteral("aboutbacking"), {404, 333}));
    goback->setPictures(Pictures::get(QStringLiteral("goback-up"), {25, 81}),
                        Pictures::get(QStringLiteral("goback-down"), {25, 81}));
}
