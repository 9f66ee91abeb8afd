// The form's own fields: the readers of stored values, the Markdown text with its preview, the
// date that may stay empty, the rows ticked by several boxes and the school's position on a map.
#include "ui/ressource/formulaire.h"

#include "socle/jour_de_l_ecole.h"
#include "socle/valeurs.h"
#include "ui/kit/carte.h"
#include "ui/kit/markdown.h"
#include "ui/kit/nombre.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTime>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace formulaire {

// ---- Readers of stored values -------------------------------------------------------------------

QString _texte(const Json& valeur) {
    // Null and booleans are settled here, before valeurs::texte, which receives only what is
    // neither.
    if (valeur.is_null()) return {};
    if (valeur.is_boolean()) return valeur.get<bool>() ? QStringLiteral("Oui") : QStringLiteral("Non");
    return valeurs::texte(valeur);
}

std::optional<QDate> _date(const Json& valeur) {
    if (valeurs::vide(valeur)) return std::nullopt;
    // A full time-stamp is 19 characters long: what follows (fractions, offset) is dropped.
    const QString texte = valeurs::debut(valeurs::texte(valeur), 19);
    // Anchored at both ends, so trailing words refuse the whole text. The cut at 19 characters
    // explains the optional offset minutes: "2024-03-05T08:30+02:00" arrives as
    // "2024-03-05T08:30+02" and must still match.
    static const QRegularExpression ISO(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2}))?(?:Z|[+-]\\d{2}(?::?\\d{2})?)?)?$"));
    const QRegularExpressionMatch m = ISO.match(texte);
    if (!m.hasMatch()) return std::nullopt;
    // The pattern checks digits only; the calendar check comes from QDate, so "2023-02-29" matches
    // above and still gives none.
    const QDate jour(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!jour.isValid()) return std::nullopt;
    // The time is checked but never used: "2024-03-05T25:00" gives none although its date is good,
    // while "2024-03-05T23:30Z" stays on the 5th in any time zone. Missing seconds count as 0.
    if (m.hasCaptured(4)) {
        const int secondes = m.hasCaptured(6) ? m.captured(6).toInt() : 0;
        if (!QTime(m.captured(4).toInt(), m.captured(5).toInt(), secondes).isValid()) return std::nullopt;
    }
    return jour;
}

// ---- Markdown field -----------------------------------------------------------------------------

ChampMarkdown::ChampMarkdown(QWidget* parent) : QWidget(parent) {
    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(6);
    saisie = new QPlainTextEdit(this);
    saisie->setFixedHeight(140);
    // Tab and Shift+Tab move on through the form, as in every other field.
    saisie->setTabChangesFocus(true);
    saisie->setPlaceholderText(QStringLiteral("Markdown : **gras**, *italique*, listes avec « - », titres avec « # ». "
                                              "Formules entre $…$."));
    disposition->addWidget(saisie);
    auto* rangee = new QHBoxLayout();
    rangee->setContentsMargins(0, 0, 0, 0);
    rangee->addStretch(1);
    bouton_apercu = new QPushButton(QStringLiteral("Aperçu"), this);
    bouton_apercu->setCheckable(true);
    bouton_apercu->setProperty("role", QStringLiteral("discret"));
    rangee->addWidget(bouton_apercu);
    disposition->addLayout(rangee);
    apercu = new markdown::ApercuMarkdown(this);
    apercu->setFixedHeight(160);
    // Hidden until the button is checked; its fixed height takes no room in the form meanwhile.
    apercu->hide();
    disposition->addWidget(apercu);
    connect(bouton_apercu, &QPushButton::toggled, this, &ChampMarkdown::_basculer);
    connect(saisie, &QPlainTextEdit::textChanged, this, &ChampMarkdown::_rafraichir);
    // The keyboard focus goes to these children and not to the field around them, so each is
    // watched for its own FocusIn.
    saisie->installEventFilter(this);
    bouton_apercu->installEventFilter(this);
    apercu->installEventFilter(this);
}

bool ChampMarkdown::eventFilter(QObject* objet, QEvent* evenement) {
    // The cast holds because the filter is installed on three widgets only. The event is just
    // observed: the base class's answer is returned, so the child still handles its focus.
    if (evenement->type() == QEvent::FocusIn) _montrer(static_cast<QWidget*>(objet));
    return QWidget::eventFilter(objet, evenement);
}

void ChampMarkdown::_montrer(QWidget* partie) {
    QScrollArea* defilant = nullptr;
    // Climbs to the nearest scroll area above the field; outside one, or when the field is not
    // within its scrolled widget, there is nothing to scroll.
    for (QWidget* p = parentWidget(); p && !defilant; p = p->parentWidget()) defilant = qobject_cast<QScrollArea*>(p);
    if (!defilant || !defilant->widget() || !defilant->widget()->isAncestorOf(this)) return;
    // The form's body may have been sized while its fields were hidden: the area measures it
    // again first, so that the field is not squeezed below its own height.
    QEvent mesure(QEvent::LayoutRequest);
    // Sent, not posted: the area handles it before the next line runs, so the heights and
    // positions read below are the new ones.
    QCoreApplication::sendEvent(defilant, &mesure);
    // The whole field when the form's view can hold it, else the whole part that has the keyboard.
    const QWidget* montre = height() <= defilant->viewport()->height() ? this : partie;
    const QPoint haut = montre->mapTo(defilant->widget(), QPoint(0, 0));
    const int demi_l = montre->width() / 2, demi_h = montre->height() / 2;
    // ensureVisible takes a point and margins around it: the centre with half the size on each
    // side covers the whole widget. A part 300 high at y = 400 gives centre 550 and margin 150,
    // thus 400 to 700.
    defilant->ensureVisible(haut.x() + demi_l, haut.y() + demi_h, demi_l, demi_h);
}

// Works on a locked editor too, since read-only stops typing and not setPlainText. The change
// emits textChanged, so an open preview follows.
void ChampMarkdown::poser(const Json& valeur) { saisie->setPlainText(_texte(valeur)); }

// Trimmed on reading only: the editor keeps the blanks as typed, and the cursor does not jump.
QString ChampMarkdown::texte() const { return valeurs::sans_blancs(saisie->toPlainText()); }

void ChampMarkdown::activer(bool actif) { saisie->setReadOnly(!actif); }

bool ChampMarkdown::est_actif() const { return !saisie->isReadOnly(); }

void ChampMarkdown::_basculer(bool visible) {
    apercu->setVisible(visible);
    // Edits made while the preview was closed were skipped by _rafraichir, so opening it has to
    // draw the current text.
    _rafraichir();
}

void ChampMarkdown::_rafraichir() {
    // A closed preview costs nothing per keystroke. The button is the reference for both callers:
    // toggled is emitted once its checked state has changed.
    if (!bouton_apercu->isChecked()) return;
    apercu->poser_markdown(saisie->toPlainText());
}

// ---- Optional date ------------------------------------------------------------------------------

DateFacultative::DateFacultative(QWidget* parent) : QDateEdit(parent) {
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // Qt shows the special text only when the date equals the minimum, so VIDE must be both the
    // minimum and the value that means none; changing one without the other would display a real
    // date.
    setMinimumDate(VIDE);
    setSpecialValueText(QStringLiteral("—"));
    setDate(VIDE);
}

// An invalid date is treated as none, and an earlier one is brought up to the minimum, which is
// VIDE again.
void DateFacultative::poser(const std::optional<QDate>& jour) { setDate(jour && jour->isValid() ? *jour : VIDE); }

std::optional<QDate> DateFacultative::valeur() const {
    // 1 January 2000 itself can therefore not be held as a value; the first real date is 2 January
    // 2000.
    if (date() <= VIDE) return std::nullopt;
    return date();
}

void DateFacultative::tourner_le_calendrier_vers_aujourdhui() {
    if (date() > VIDE) return;
    if (QCalendarWidget* calendrier = calendarWidget()) {
        const QDate aujourdhui = jour_de_l_ecole::aujourdhui();
        // Only the page shown changes. No day is selected, so the field stays empty until the
        // person picks one.
        calendrier->setCurrentPage(aujourdhui.year(), aujourdhui.month());
    }
}

void DateFacultative::mousePressEvent(QMouseEvent* evenement) {
    tourner_le_calendrier_vers_aujourdhui();
    QDateEdit::mousePressEvent(evenement);
    // Opening the pop-up turns its calendar to the field's date: turned back once it is open.
    tourner_le_calendrier_vers_aujourdhui();
}

void DateFacultative::keyPressEvent(QKeyEvent* evenement) {
    if (evenement->key() == Qt::Key_Delete || evenement->key() == Qt::Key_Backspace) {
        // The key clears the whole date instead of one digit or section, and is accepted without
        // reaching QDateEdit, whose own editing would otherwise act on it.
        setDate(VIDE);
        evenement->accept();
        return;
    }
    QDateEdit::keyPressEvent(evenement);
}

// ---- Multiple choice ----------------------------------------------------------------------------

ChoixMultiples::ChoixMultiples(QWidget* parent) : QWidget(parent) {
    grille = new QGridLayout(this);
    grille->setContentsMargins(0, 0, 0, 0);
    grille->setHorizontalSpacing(16);
    grille->setVerticalSpacing(4);
    // Not placed in the grid yet: its row depends on the number of boxes, so dire_ce_qui_manque
    // places it after each change.
    note = new QLabel(this);
    note->setProperty("role", QStringLiteral("discret"));
    note->setWordWrap(true);
    note->hide();
}

// Example: [a, b, c] is stored and only a and b have boxes, so c is kept. Refilled with rows b and
// c, both get a ticked box, a is kept in its turn, and the value becomes b, c, a.
void ChoixMultiples::remplir(const ressources::Paires& lignes) {
    // Read before the old boxes go, since the ticks live nowhere else. A stored identifier that
    // was unticked is absent from it, so a refill does not bring it back.
    const QStringList avant = cochees();
    const QSet<QString> cochees_avant(avant.cbegin(), avant.cend());
    // A stored identifier left ticked keeps its place in the value when its box goes.
    QStringList gardees = gardees_;
    for (const QString& identifiant : avant)
        if (posees_.contains(identifiant) && !gardees.contains(identifiant)) gardees.append(identifiant);
    for (auto& [identifiant, boite] : cases) {
        grille->removeWidget(boite);
        // deleteLater only acts once control returns to the event loop; hiding at once prevents
        // the old boxes from showing among the new ones.
        boite->hide();
        boite->deleteLater();
    }
    cases.clear();
    // The full count, before the cut at MAX_CASES, because the note tells how many rows were
    // proposed.
    proposees_ = static_cast<int>(lignes.size());
    const int gardees_cases = std::min(proposees_, MAX_CASES);
    for (int rang = 0; rang < gardees_cases; ++rang) {
        const auto& [identifiant, libelle] = lignes.at(rang);
        auto* boite = new QCheckBox(libelle, this);
        // Taking the identifier out of the kept ones as its box is made prevents it from appearing
        // twice in the value.
        const bool gardee = gardees.removeAll(identifiant) > 0;
        boite->setChecked(cochees_avant.contains(identifiant) || gardee);
        cases.emplace_back(identifiant, boite);
        // Filled row by row: rank 5 goes to row 2, second column.
        grille->addWidget(boite, rang / 2, rang % 2);
    }
    gardees_ = gardees;
    dire_ce_qui_manque();
}

void ChoixMultiples::poser(const Json& valeurs) {
    QStringList voulues;
    // Anything but an array leaves the list empty, which unticks every box and also drops the
    // identifiers kept so far.
    if (valeurs.is_array())
        for (const Json& v : valeurs) {
            const QString identifiant = valeurs::texte(v);
            // Duplicates are dropped and the stored order is preserved for those that end up
            // without a box.
            if (!voulues.contains(identifiant)) voulues.append(identifiant);
        }
    // Recorded whole before the loop below empties the list; remplir needs it to tell a stored
    // identifier from a tick added since.
    posees_ = QSet<QString>(voulues.cbegin(), voulues.cend());
    for (auto& [identifiant, boite] : cases) {
        boite->setChecked(voulues.contains(identifiant));
        voulues.removeAll(identifiant);
    }
    // What no box claimed: with 3 and 9 stored and boxes for 3 and 4, box 3 is ticked and 9 is
    // kept.
    gardees_ = voulues;
    dire_ce_qui_manque();
}

QStringList ChoixMultiples::cochees() const {
    QStringList resultat;
    for (const auto& [identifiant, boite] : cases)
        if (boite->isChecked()) resultat.append(identifiant);
    return resultat;
}

// The two parts never overlap: remplir and poser both take an identifier out of gardees_ as soon
// as it has a box.
QStringList ChoixMultiples::valeurs() const { return cochees() + gardees_; }

void ChoixMultiples::dire_ce_qui_manque() {
    QStringList lignes;
    if (proposees_ > MAX_CASES)
        lignes << QStringLiteral("Seules les %1 premières lignes sur %2 ont une case.").arg(MAX_CASES).arg(proposees_);
    if (gardees_.size() == 1)
        lignes << QStringLiteral("1 lien déjà enregistré n'a pas de case ici : il est gardé.");
    else if (gardees_.size() > 1)
        lignes << QStringLiteral("%1 liens déjà enregistrés n'ont pas de case ici : ils sont gardés.")
                      .arg(gardees_.size());
    note->setText(lignes.join(QLatin1Char('\n')));
    // Taken out first because the number of boxes may have changed its row; this does nothing when
    // it is not in the grid.
    grille->removeWidget(note);
    if (lignes.isEmpty()) {
        note->hide();
        return;
    }
    // The first free row, across both columns: 5 boxes fill rows 0 to 2 and the note goes on row
    // 3.
    grille->addWidget(note, (static_cast<int>(cases.size()) + 1) / 2, 0, 1, 2);
    note->show();
}

// ---- Position field -----------------------------------------------------------------------------

std::optional<double> _flottant(const Json& valeur) {
    if (valeur.is_number()) return valeur.get<double>();
    if (!valeur.is_string()) return std::nullopt;
    const QString texte = json::qstring(valeur.get_ref<const std::string&>()).trimmed();
    static const QRegularExpression NOMBRE(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (texte.isEmpty() || !NOMBRE.match(texte).hasMatch()) return std::nullopt;
    bool lu = false;
    const double nombre = texte.toDouble(&lu);
    // The pattern lets through numbers too large for a double, such as "1e999"; they give none.
    if (!lu || !std::isfinite(nombre)) return std::nullopt;
    return nombre;
}

ChampPosition::ChampPosition(std::optional<QString> dossier, QWidget* parent) : QWidget(parent) {
    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(4);
    aide = new QLabel(QStringLiteral("Cliquez sur la carte pour poser l'école — glissez pour vous déplacer, molette "
                                     "pour zoomer. Le cercle montre le rayon dans lequel un pointage est accepté."),
                      this);
    aide->setWordWrap(true);
    aide->setProperty("role", QStringLiteral("discret"));
    disposition->addWidget(aide);
    carte = new ::carte::Carte(std::move(dossier), true, true, this);
    disposition->addWidget(carte);
    connect(carte, &::carte::Carte::position_choisie, this, &ChampPosition::_depuis_la_carte);
    connect(carte, &::carte::Carte::indisponible, this, &ChampPosition::montrer_les_champs);
}

void ChampPosition::relier(nombre::ChampNombre* latitude_, nombre::ChampNombre* longitude_,
                           nombre::ChampNombre* rayon_) {
    latitude = latitude_;
    longitude = longitude_;
    rayon = rayon_;
    for (nombre::ChampNombre* coordonnee : {latitude, longitude}) {
        if (!coordonnee) continue;
        connect(coordonnee, &QLineEdit::textChanged, this, [this] { _depuis_les_champs(); });
        // The block is the field's parent widget, so the fields must already be in their blocks
        // when this is called.
        if (QWidget* bloc = coordonnee->parentWidget()) bloc->hide();
    }
    if (rayon) connect(rayon, &QLineEdit::textChanged, this, [this] { _depuis_les_champs(); });
    // The signals only report later changes; this call shows the values the fields already hold.
    _depuis_les_champs();
}

void ChampPosition::montrer_les_champs() {
    for (nombre::ChampNombre* coordonnee : {latitude, longitude})
        if (coordonnee)
            if (QWidget* bloc = coordonnee->parentWidget()) bloc->show();
}

void ChampPosition::_depuis_la_carte(double lat, double lon) {
    if (!latitude || !longitude) return;
    for (const auto& [champ, degres] : {std::pair{latitude, lat}, std::pair{longitude, lon}}) {
        // Without this, writing the latitude would run _depuis_les_champs with the new latitude
        // and the old longitude, and move the pin just placed. Other listeners to the field's
        // textChanged are not told either.
        const QSignalBlocker bloque(champ);
        // Fixed notation with a point, as _flottant reads it; seven decimals are about one
        // centimetre on the ground.
        champ->poser(QString::number(degres, 'f', 7));
    }
}

void ChampPosition::_depuis_les_champs() {
    const std::optional<double> lat = latitude ? _flottant(latitude->valeur()) : std::nullopt;
    const std::optional<double> lon = longitude ? _flottant(longitude->valeur()) : std::nullopt;
    const Json r = rayon ? rayon->valeur() : Json();
    const std::optional<long long> metres = valeurs::entier(r);
    // No radius or 0 draws the default 100. Others are bounded before the cast to int, which could
    // not hold every long long: 3,000,000,000 becomes 1,000,000,000, and any negative becomes -1.
    carte->poser_rayon(metres && *metres != 0 ? static_cast<int>(std::clamp<long long>(*metres, -1, 1'000'000'000))
                                              : RAYON_PAR_DEFAUT);
    // The pin needs both coordinates, within range. A half-typed "-" or a latitude of 95 removes
    // it until the fields read as a position again.
    if (lat && lon && *lat >= -90.0 && *lat <= 90.0 && *lon >= -180.0 && *lon <= 180.0)
        carte->poser_epingle(lat, lon, true);
    else
        carte->poser_epingle(std::nullopt, std::nullopt);
}

}  // namespace formulaire
