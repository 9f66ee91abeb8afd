/*
 * Builds an entry form from a resource's list of fields, fills it from a JSON row and reads it
 * back into a JSON body for its owner to save. The constructor makes one widget per field and
 * records its Sorte, on which later reads and writes rely to cast it. Lists are filled from the
 * local mirror, bounded by school, year and class, and a change of one of these refills the lists
 * that hang on it. valider() checks the required fields and emits `enregistre`; the owner answers
 * with refuser() or fermer(). The widgets defined first keep what a plain control would lose: an
 * empty date, or links that have no box.
 */
#include "ui/formulaire.h"

#include "miroir.h"
#include "ui/carte.h"
#include "ui/ecran.h"
#include "ui/markdown.h"
#include "ui/nombre.h"
#include "ui/photo.h"
#include "ui/selecteur.h"
#include "valeurs.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace formulaire {

using ressources::Champ;
using ressources::Ressource;

// Keyed by the name of the referenced resource. pourquoi_vide() adds the reason after these words,
// as in "Aucune classe" + " dans cette école", so an entry carries no final full stop.
const QHash<QString, QString> AUCUN = {
    {QStringLiteral("classes"), QStringLiteral("Aucune classe")},
    {QStringLiteral("periodes"), QStringLiteral("Aucune période")},
    {QStringLiteral("inscriptions"), QStringLiteral("Aucune inscription")},
    {QStringLiteral("eleves"), QStringLiteral("Aucun élève")},
    {QStringLiteral("programmes"), QStringLiteral("Aucun programme")},
    {QStringLiteral("evaluations"), QStringLiteral("Aucune évaluation")},
    {QStringLiteral("niveaux"), QStringLiteral("Aucun niveau")},
    {QStringLiteral("filieres"), QStringLiteral("Aucune filière")},
    {QStringLiteral("annees-scolaires"), QStringLiteral("Aucune année scolaire")},
    {QStringLiteral("enseignants"), QStringLiteral("Aucun enseignant")},
    {QStringLiteral("matieres"), QStringLiteral("Aucune matière")},
    {QStringLiteral("budgets"), QStringLiteral("Aucun budget")},
    {QStringLiteral("conges"), QStringLiteral("Aucun congé")},
    {QStringLiteral("ecoles-externes"),
     QStringLiteral("Aucune école externe enregistrée (Système \u203A Écoles externes)")},
};

// ---- Readers of stored values -------------------------------------------------------------------

QString _texte(const Json& valeur) {
    if (valeur.is_null())
        return {};
    if (valeur.is_boolean())
        return valeur.get<bool>() ? QStringLiteral("Oui") : QStringLiteral("Non");
    return valeurs::texte(valeur);
}

// Gives the day exactly as written, with no time zone conversion: "2024-03-05T23:30:00Z" is 5
// March wherever it is read. Empty, malformed or impossible values such as "2024-02-30" give
// nothing, and the caller picks the fallback.
std::optional<QDate> _date(const Json& valeur) {
    if (valeurs::vide(valeur))
        return std::nullopt;
    // A full time-stamp is 19 characters long: what follows (fractions, offset) is dropped.
    const QString texte = valeurs::debut(valeurs::texte(valeur), 19);
    // The minutes of the offset are optional because the cut at 19 characters can fall inside it:
    // "2024-03-05T10:20+01:00" arrives here as "2024-03-05T10:20+01" and must still match.
    static const QRegularExpression ISO(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2}))?(?:Z|[+-]\\d{2}(?::?\\d{2})?)?)?$"));
    const QRegularExpressionMatch m = ISO.match(texte);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate jour(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!jour.isValid())
        return std::nullopt;
    // The time is not returned, but a wrong one rejects the whole value: "2024-03-05T25:00" fits
    // the pattern and still gives no date.
    if (m.hasCaptured(4)) {
        const int secondes = m.hasCaptured(6) ? m.captured(6).toInt() : 0;
        if (!QTime(m.captured(4).toInt(), m.captured(5).toInt(), secondes).isValid())
            return std::nullopt;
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
    apercu->hide();
    disposition->addWidget(apercu);
    // `toggled` is emitted once the button holds its new state, so _rafraichir(), called from
    // _basculer(), already sees the preview as open or closed.
    connect(bouton_apercu, &QPushButton::toggled, this, &ChampMarkdown::_basculer);
    connect(saisie, &QPlainTextEdit::textChanged, this, &ChampMarkdown::_rafraichir);
}

void ChampMarkdown::poser(const Json& valeur) {
    saisie->setPlainText(_texte(valeur));
}

QString ChampMarkdown::texte() const {
    return valeurs::sans_blancs(saisie->toPlainText());
}

// Read-only rather than disabled: the text can still be scrolled and selected, and the preview
// button keeps working on a locked field.
void ChampMarkdown::activer(bool actif) {
    saisie->setReadOnly(!actif);
}

bool ChampMarkdown::est_actif() const {
    return !saisie->isReadOnly();
}

void ChampMarkdown::_basculer(bool visible) {
    apercu->setVisible(visible);
    _rafraichir();
}

// A closed preview is not rendered at each keystroke. It catches up when it is opened, since
// _basculer() calls this too.
void ChampMarkdown::_rafraichir() {
    if (!bouton_apercu->isChecked())
        return;
    apercu->poser_markdown(saisie->toPlainText());
}

// ---- Optional date ------------------------------------------------------------------------------

DateFacultative::DateFacultative(QWidget* parent) : QDateEdit(parent) {
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // Qt shows the special text only when the date equals the minimum, so the minimum and the "no
    // date" mark must stay the same value. With another minimum, an empty field would show VIDE as
    // a real date.
    setMinimumDate(VIDE);
    setSpecialValueText(QStringLiteral("—"));
    setDate(VIDE);
}

void DateFacultative::poser(const std::optional<QDate>& jour) {
    setDate(jour && jour->isValid() ? *jour : VIDE);
}

std::optional<QDate> DateFacultative::valeur() const {
    // VIDE is a mark inside the widget and must not leave it: callers get nullopt, which
    // _lire_valeur() turns into a JSON null.
    if (date() <= VIDE)
        return std::nullopt;
    return date();
}

void DateFacultative::tourner_le_calendrier_vers_aujourdhui() {
    // A field that holds a date keeps its own month. Only an empty one is turned to today, as its
    // calendar would otherwise open on the month of VIDE.
    if (date() > VIDE)
        return;
    if (QCalendarWidget* calendrier = calendarWidget()) {
        const QDate aujourdhui = QDate::currentDate();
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
    // One key empties the whole date instead of the section under the cursor. The base class is
    // not called, or it would go on to edit the field just emptied.
    if (evenement->key() == Qt::Key_Delete || evenement->key() == Qt::Key_Backspace) {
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
    note = new QLabel(this);
    note->setProperty("role", QStringLiteral("discret"));
    note->setWordWrap(true);
    note->hide();
}

// Rebuilds the boxes without losing a stored link. With a and b stored and ticked, new rows b and
// c give a ticked box b, an unticked box c, and a in gardees_, so valeurs() returns b then a. An
// identifier the user ticked but that was never stored is dropped along with its box.
void ChoixMultiples::remplir(const ressources::Paires& lignes) {
    const QStringList avant = cochees();
    const QSet<QString> cochees_avant(avant.cbegin(), avant.cend());
    // A stored identifier left ticked keeps its place in the value when its box goes.
    QStringList gardees = gardees_;
    for (const QString& identifiant : avant)
        if (posees_.contains(identifiant) && !gardees.contains(identifiant))
            gardees.append(identifiant);
    for (auto& [identifiant, boite] : cases) {
        // deleteLater() waits for the event loop, so the old box is taken out of the grid and
        // hidden at once; otherwise it would stay drawn under the new ones until then.
        grille->removeWidget(boite);
        boite->hide();
        boite->deleteLater();
    }
    cases.clear();
    proposees_ = static_cast<int>(lignes.size());
    // Rows past MAX_CASES get no box. If one of them was stored, its identifier stays in gardees_
    // and is still sent; the note tells the user.
    const int gardees_cases = std::min(proposees_, MAX_CASES);
    for (int rang = 0; rang < gardees_cases; ++rang) {
        const auto& [identifiant, libelle] = lignes.at(rang);
        auto* boite = new QCheckBox(libelle, this);
        // removeAll() both tests and removes, so it runs on its own line. Written inside the `||`
        // below it would be skipped for a box already ticked, and the identifier would come out
        // twice from valeurs(), as ticked and as kept.
        const bool gardee = gardees.removeAll(identifiant) > 0;
        boite->setChecked(cochees_avant.contains(identifiant) || gardee);
        cases.emplace_back(identifiant, boite);
        grille->addWidget(boite, rang / 2, rang % 2);
    }
    gardees_ = gardees;
    dire_ce_qui_manque();
}

// Replaces the whole selection: anything but an array unticks every box and forgets the kept
// links. Duplicates count once. The parameter has the name of the namespace, but a name followed
// by `::` is not looked up among variables, so valeurs::texte() still resolves.
void ChoixMultiples::poser(const Json& valeurs) {
    QStringList voulues;
    if (valeurs.is_array())
        for (const Json& v : valeurs) {
            const QString identifiant = valeurs::texte(v);
            if (!voulues.contains(identifiant))
                voulues.append(identifiant);
        }
    posees_ = QSet<QString>(voulues.cbegin(), voulues.cend());
    for (auto& [identifiant, boite] : cases) {
        boite->setChecked(voulues.contains(identifiant));
        // What is left in `voulues` after this loop has no box and becomes gardees_. A value can
        // therefore be set before the boxes exist: remplir() later moves its identifiers into
        // them.
        voulues.removeAll(identifiant);
    }
    gardees_ = voulues;
    dire_ce_qui_manque();
}

QStringList ChoixMultiples::cochees() const {
    QStringList resultat;
    for (const auto& [identifiant, boite] : cases)
        if (boite->isChecked())
            resultat.append(identifiant);
    return resultat;
}

// The ticked boxes in display order, then the links without a box. Saving with cochees() alone
// would erase links the user could not even see.
QStringList ChoixMultiples::valeurs() const {
    return cochees() + gardees_;
}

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
    // The row of the note depends on the number of boxes, so it leaves its old cell before it is
    // placed again.
    grille->removeWidget(note);
    if (lignes.isEmpty()) {
        note->hide();
        return;
    }
    // First row under the boxes, which go two by two: 5 boxes fill rows 0 to 2 and the note goes
    // to (5 + 1) / 2 = 3; 4 boxes fill rows 0 and 1 and it goes to 2.
    grille->addWidget(note, (static_cast<int>(cases.size()) + 1) / 2, 0, 1, 2);
    note->show();
}

// ---- Position field -----------------------------------------------------------------------------

std::optional<double> _flottant(const Json& valeur) {
    if (valeur.is_number())
        return valeur.get<double>();
    if (!valeur.is_string())
        return std::nullopt;
    const QString texte = json::qstring(valeur.get_ref<const std::string&>()).trimmed();
    static const QRegularExpression NOMBRE(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (texte.isEmpty() || !NOMBRE.match(texte).hasMatch())
        return std::nullopt;
    bool lu = false;
    const double nombre = texte.toDouble(&lu);
    if (!lu || !std::isfinite(nombre))
        return std::nullopt;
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
    // When the map reports itself unavailable, the latitude and longitude fields hidden by
    // relier() come back, so a position can still be typed.
    connect(carte, &::carte::Carte::indisponible, this, &ChampPosition::montrer_les_champs);
}

// Each pointer may be null when the resource lacks the field. The number fields stay the holders
// of the position, hidden or not: the form reads them when saving, and the map only writes to
// them. Call it once, after each field is in its block, since every call adds connections and the
// parent widget is what gets hidden.
void ChampPosition::relier(nombre::ChampNombre* latitude_, nombre::ChampNombre* longitude_,
                           nombre::ChampNombre* rayon_) {
    latitude = latitude_;
    longitude = longitude_;
    rayon = rayon_;
    for (nombre::ChampNombre* coordonnee : {latitude, longitude}) {
        if (!coordonnee)
            continue;
        connect(coordonnee, &QLineEdit::textChanged, this, [this] { _depuis_les_champs(); });
        if (QWidget* bloc = coordonnee->parentWidget())
            bloc->hide();
    }
    if (rayon)
        connect(rayon, &QLineEdit::textChanged, this, [this] { _depuis_les_champs(); });
    // Draws the pin and the circle from what the fields already hold; the connections above only
    // report later changes.
    _depuis_les_champs();
}

void ChampPosition::montrer_les_champs() {
    for (nombre::ChampNombre* coordonnee : {latitude, longitude})
        if (coordonnee)
            if (QWidget* bloc = coordonnee->parentWidget())
                bloc->show();
}

void ChampPosition::_depuis_la_carte(double lat, double lon) {
    if (!latitude || !longitude)
        return;
    for (const auto& [champ, degres] : {std::pair{latitude, lat}, std::pair{longitude, lon}}) {
        // Without the blocker, writing the latitude would call _depuis_les_champs() while the
        // longitude is still the old one, and the pin would jump to a point made of both.
        const QSignalBlocker bloque(champ);
        // Seven decimals of a degree of latitude are about one centimetre on the ground.
        // QString::number() writes a decimal point whatever the system language, which is the form
        // _flottant() reads.
        champ->poser(QString::number(degres, 'f', 7));
    }
}

// Runs at each keystroke, so half-typed values are normal: a latitude of 48.8 with an empty
// longitude, or a latitude of 91, removes the pin until both are readable and in range.
void ChampPosition::_depuis_les_champs() {
    const std::optional<double> lat = latitude ? _flottant(latitude->valeur()) : std::nullopt;
    const std::optional<double> lon = longitude ? _flottant(longitude->valeur()) : std::nullopt;
    const Json r = rayon ? rayon->valeur() : Json();
    const std::optional<long long> metres = valeurs::entier(r);
    // A missing, unreadable or zero radius draws the default circle instead of none.
    carte->poser_rayon(metres && *metres != 0 ? static_cast<double>(*metres) : double(RAYON_PAR_DEFAUT));
    if (lat && lon && *lat >= -90.0 && *lat <= 90.0 && *lon >= -180.0 && *lon <= 180.0)
        carte->poser_epingle(lat, lon, true);
    else
        carte->poser_epingle(std::nullopt, std::nullopt);
}

// ---- Sorts of widgets ---------------------------------------------------------------------------

namespace {

// qobject_cast also accepts subclasses, which is why the order of CLASSES matters: ChampNombre is
// a QLineEdit and DateFacultative a QDateEdit, and each would be taken for its base if that came
// first. A Selecteur has no entry of its own and passes as QComboBox.
template <class T> bool est(const QWidget* widget) {
    return qobject_cast<const T*>(widget) != nullptr;
}

// Most particular class first.
const std::pair<bool (*)(const QWidget*), Sorte> CLASSES[] = {
    {est<photo::ChampPhoto>, Sorte::photo},
    {est<ChoixMultiples>, Sorte::multiples},
    {est<ChampMarkdown>, Sorte::markdown},
    {est<QPlainTextEdit>, Sorte::texte_long},
    {est<nombre::ChampNombre>, Sorte::nombre},
    {est<DateFacultative>, Sorte::date_facultative},
    {est<QDateEdit>, Sorte::date},
    {est<QTimeEdit>, Sorte::heure},
    {est<QCheckBox>, Sorte::case_a_cocher},
    {est<QComboBox>, Sorte::liste},
    {est<QLineEdit>, Sorte::ligne},
};

const QString FORMAT_DATE = QStringLiteral("yyyy-MM-dd");
const QString FORMAT_HEURE = QStringLiteral("HH:mm");

// Free functions, not methods, because the constructor needs the titles for its base class, before
// `ressource` and `ligne` are initialised.
QString titre_pour(const Ressource& ressource, const Json& ligne) {
    if (!ligne.is_null()) {
        const QString t = _texte(valeurs::champ(ligne, json::utf8(ressource.libelle_ligne)));
        return t.isEmpty() ? QStringLiteral("Modifier") : t;
    }
    return QStringLiteral("Nouveau · ") + ressource.titre.toLower();
}

QString sous_titre_pour(const Ressource& ressource, const Json& ligne) {
    return ligne.is_null() ? ressource.description : ressource.titre;
}

// Only a parent that is a business screen with a client can tell which year is being looked at.
// With any other parent the form falls back on the open year.
std::optional<annees::AnneeRegardee> annee_du_parent(QWidget* parent) {
    if (auto* ecran_ = qobject_cast<ecran::EcranMetier*>(parent); ecran_ && ecran_->client)
        return annees::regardee(*ecran_->client);
    return std::nullopt;
}

// The empty values of the required-field check: none, "", false, the empty list. A whole
// number 0 is a value.
bool manque(const Json& valeur) {
    return valeur.is_null() || (valeur.is_string() && valeur.get_ref<const std::string&>().empty()) ||
           (valeur.is_boolean() && !valeur.get<bool>()) || (valeur.is_array() && valeur.empty());
}

// An emptied field is sent as null rather than as an empty string.
Json texte_ou_rien(const QString& texte) {
    return texte.isEmpty() ? Json() : json::depuis(texte);
}

} // namespace

// The result is stored in Saisie and later decides a static_cast, so a new widget class needs its
// entry in CLASSES and a branch in both _poser_valeur() and _lire_valeur(). A null or unlisted
// widget gives `aucune`, which is neither written nor read.
Sorte sorte_de(const QWidget* widget) {
    if (widget)
        for (const auto& [essai, sorte] : CLASSES)
            if (essai(widget))
                return sorte;
    return Sorte::aucune;
}

// ---- The form -----------------------------------------------------------------------------------

FormulaireRessource::FormulaireRessource(const Ressource& ressource_, miroir::Miroir* miroir_, const QString& ecole_,
                                         const Json& ligne_, QWidget* parent, const Json& defauts_, int largeur_)
    : modale::Page(titre_pour(ressource_, ligne_), sous_titre_pour(ressource_, ligne_), parent, largeur_),
      ressource(ressource_), miroir(miroir_), ecole(ecole_), ligne(ligne_), annee_regardee(annee_du_parent(parent)),
      defauts(defauts_.is_object() ? defauts_ : Json::object()) {
    if (!ligne.is_null())
        courant = valeurs::texte_de(ligne, "id");

    grille = new QGridLayout();
    grille->setContentsMargins(0, 0, 0, 0);
    grille->setHorizontalSpacing(16);
    grille->setVerticalSpacing(10);

    // The school, asked only when nothing else names it and the mirror holds several.
    if (ressource.par_ecole && ecole.isEmpty() && ligne.is_null() && miroir &&
        miroir->compter(QStringLiteral("ecoles")) > 1) {
        choix_ecole = new selecteur::Selecteur(this, QStringLiteral("École…"));
        choix_ecole->addItem(QStringLiteral("—"), QString());
        for (const Json& e : miroir->lister(QStringLiteral("ecoles"), {}, Json(), QStringLiteral("nom"))) {
            const QString id = valeurs::texte_de(e, "id");
            const QString nom = valeurs::texte_de(e, "nom");
            choix_ecole->addItem(nom.isEmpty() ? id : nom, id);
        }
        // Connected after the rows are added: the first addItem() moves the index from -1 to 0 and
        // would run _sur_ecole() while the fields do not exist yet.
        connect(choix_ecole, &QComboBox::currentIndexChanged, this, [this] { _sur_ecole(); });
        _blocs.emplace_back(
            _bloc(Champ{.cle = QStringLiteral("ecole"), .libelle = QStringLiteral("École"), .requis = true},
                  choix_ecole),
            true);
    }

    // A year bounding the lists, when the resource refers to yearly rows without a year field.
    const bool annuelle = std::any_of(ressource.champs.cbegin(), ressource.champs.cend(), [](const Champ& c) {
        return (c.type == QLatin1String("ref") || c.type == QLatin1String("refs")) && ANNUELLES.contains(c.ref);
    });
    // This selector only narrows the lists. It is not added to `saisies`, so its value never
    // reaches the body that is sent.
    if (!_annee_du_formulaire_champ() && miroir && annuelle) {
        choix_annee = new selecteur::Selecteur(this, QStringLiteral("Année…"));
        choix_annee->setObjectName(QStringLiteral("choix_annee"));
        _blocs.emplace_back(
            _bloc(Champ{.cle = QStringLiteral("_annee"), .libelle = QStringLiteral("Année scolaire des listes")},
                  choix_annee),
            false);
    }

    const bool a_longitude = std::any_of(ressource.champs.cbegin(), ressource.champs.cend(),
                                         [](const Champ& c) { return c.cle == QLatin1String("longitude"); });
    for (const Champ& champ : ressource.champs) {
        // The map goes just before the latitude field, once, and only if there is a longitude too.
        // A resource with a latitude alone keeps a plain number field.
        if (champ.cle == QLatin1String("latitude") && a_longitude && !carte) {
            carte = new ChampPosition(miroir ? std::optional<QString>(miroir->dossier()) : std::nullopt);
            _blocs.emplace_back(carte, true);
        }
        QWidget* w = _widget_pour(champ);
        saisies.push_back(Saisie{champ.cle, champ.type, w, sorte_de(w)});
        _blocs.emplace_back(_bloc(champ, w), PLEINE_LARGEUR.contains(champ.type));
    }

    // 0 means "never laid out": it stops _disposer() from returning early on its first call and
    // makes resizeEvent() wait until then.
    _colonnes = 0;
    _disposer(2);

    corps->addLayout(grille);
    corps->addStretch(1);
    etat = new QLabel();
    etat->setObjectName(QStringLiteral("SousTitre"));
    etat->setWordWrap(true);
    etat->hide();
    corps->addWidget(etat);

    bouton_annuler = bouton(QStringLiteral("Annuler"));
    connect(bouton_annuler, &QPushButton::clicked, this, [this] { reject(); });
    bouton_enregistrer = bouton(QStringLiteral("Enregistrer"), QStringLiteral("principal"));
    connect(bouton_enregistrer, &QPushButton::clicked, this, [this] { valider(); });

    // The order counts. The reference lists read the year selector, so it is filled first. The
    // cascade is connected once the lists are full, so that filling does not set it off. The row's
    // values come last, when there are entries to select; choosing a class or a year then refills
    // the dependent lists, which try to keep their value.
    _remplir_les_annees();
    _remplir_references();
    _relier_la_cascade();
    poser(ligne);
    // After poser(), so that the first pin is drawn from the stored coordinates.
    if (carte) {
        const auto nombre_de = [this](const char* cle) { return qobject_cast<nombre::ChampNombre*>(widget(cle)); };
        carte->relier(nombre_de("latitude"), nombre_de("longitude"), nombre_de("rayon_presence_m"));
    }

    // Defaults apply to a new row only, and after poser(), which would have wiped them. A value
    // given by the caller comes first, then the field's own default, then, for a school year, the
    // year of creation.
    if (ligne.is_null()) {
        for (const Champ& champ : ressource.champs) {
            const std::string cle = json::utf8(champ.cle);
            // The presence of the key is what counts: a null given by the caller leaves the field
            // empty and shuts out the field's own default.
            if (defauts.contains(cle)) {
                _poser_valeur(champ, defauts[cle]);
            } else if (champ.defaut_calcule != ressources::Calcul::aucun || !champ.defaut.is_null()) {
                _poser_valeur(champ, champ.valeur_initiale());
            } else if (champ.type == QLatin1String("ref") && champ.ref == QLatin1String("annees-scolaires")) {
                if (const QString annee = _annee_de_creation(ecole_du_formulaire()); !annee.isEmpty())
                    _poser_valeur(champ, json::depuis(annee));
            }
        }
    }
}

QString FormulaireRessource::titre_court() const {
    return ligne.is_null() ? QStringLiteral("Nouveau") : QStringLiteral("Modifier");
}

// The layout makes `bloc` the parent of the widget. ChampPosition::relier() counts on it: hiding
// parentWidget() hides the label and the field together.
QWidget* FormulaireRessource::_bloc(const Champ& champ, QWidget* widget) {
    auto* bloc = new QWidget();
    auto* disposition = new QVBoxLayout(bloc);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->setSpacing(4);
    auto* etiquette = new QLabel(champ.requis ? champ.libelle + QStringLiteral(" *") : champ.libelle, bloc);
    etiquette->setProperty("role", QStringLiteral("discret"));
    etiquette->setWordWrap(true);
    disposition->addWidget(etiquette);
    disposition->addWidget(widget);
    return bloc;
}

// Widgets are made without a parent; _bloc() gives them one. An unknown type falls through to a
// one-line text field.
QWidget* FormulaireRessource::_widget_pour(const Champ& champ) {
    const QString& type = champ.type;
    if (type == QLatin1String("photo"))
        return new photo::ChampPhoto();
    if (type == QLatin1String("texte_long")) {
        auto* w = new QPlainTextEdit();
        w->setFixedHeight(72);
        return w;
    }
    if (type == QLatin1String("markdown"))
        return new ChampMarkdown();
    if (type == QLatin1String("entier"))
        return new nombre::ChampNombre(0, nombre::est_un_montant(champ.cle));
    if (type == QLatin1String("decimal"))
        return new nombre::ChampNombre(champ.decimales, nombre::est_un_montant(champ.cle));
    if (type == QLatin1String("date")) {
        auto* w = new QDateEdit();
        w->setCalendarPopup(true);
        w->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        w->setDate(QDate::currentDate());
        return w;
    }
    if (type == QLatin1String("date_facultative"))
        return new DateFacultative();
    if (type == QLatin1String("heure")) {
        auto* w = new QTimeEdit();
        w->setDisplayFormat(FORMAT_HEURE);
        return w;
    }
    if (type == QLatin1String("bool"))
        return new QCheckBox();
    if (type == QLatin1String("choix")) {
        auto* w = new QComboBox();
        // Without this row the first choice would be selected and could be saved unseen. Its data
        // is empty, so it reads as null and manquants() reports the field. A field with a default,
        // or an optional one, does not get it.
        if (champ.requis && champ.defaut.is_null() && champ.defaut_calcule == ressources::Calcul::aucun)
            w->addItem(QStringLiteral("— Choisir —"), QString());
        for (const auto& [valeur, libelle] : ressources::choix_proposes(champ))
            w->addItem(libelle, valeur);
        return w;
    }
    if (type == QLatin1String("ref"))
        return new selecteur::Selecteur();
    if (type == QLatin1String("refs")) {
        auto* w = new ChoixMultiples();
        if (!champ.choix.isEmpty())
            w->remplir(champ.choix);
        return w;
    }
    auto* w = new QLineEdit();
    if (champ.lecture_seule)
        w->setReadOnly(true);
    return w;
}

// Places the blocks row by row and returns the number of rows. In two columns, a narrow block, a
// wide one and two narrow ones give: row 0 half filled, row 1 for the wide block, row 2 for the
// last two, so 3 rows. Asking for the current number of columns changes nothing, which keeps
// resizing cheap.
int FormulaireRessource::_disposer(int colonnes) {
    if (colonnes == _colonnes)
        return rangees_;
    _colonnes = colonnes;
    for (const auto& [bloc, large] : _blocs)
        grille->removeWidget(bloc);
    int rang = 0;
    int colonne = 0;
    for (const auto& [bloc, large] : _blocs) {
        if (large || colonnes == 1) {
            if (colonne != 0) {
                ++rang;
                colonne = 0;
            }
            grille->addWidget(bloc, rang, 0, 1, colonnes);
            ++rang;
        } else {
            grille->addWidget(bloc, rang, colonne);
            if (++colonne == colonnes) {
                ++rang;
                colonne = 0;
            }
        }
    }
    // Both columns are set even for one: the second must get back to 0 or it would keep half of
    // the width.
    for (int c = 0; c < 2; ++c)
        grille->setColumnStretch(c, c < colonnes ? 1 : 0);
    // `rang` has not yet moved past a last row that is only half filled, hence the extra one.
    rangees_ = rang + (colonne != 0 ? 1 : 0);
    return rangees_;
}

void FormulaireRessource::resizeEvent(QResizeEvent* evenement) {
    modale::Page::resizeEvent(evenement);
    // Nothing before the blocks are first laid out.
    if (_colonnes == 0)
        return;
    _disposer(width() < LARGEUR_DEUX_COLONNES ? 1 : 2);
}

// The pointer leads into the `saisies` vector and holds only while that vector does not grow; the
// constructor adds its entries before anything keeps one.
const Saisie* FormulaireRessource::saisie(const QString& cle) const {
    for (const Saisie& s : saisies)
        if (s.cle == cle)
            return &s;
    return nullptr;
}

QWidget* FormulaireRessource::widget(const QString& cle) const {
    const Saisie* s = saisie(cle);
    return s ? s->widget : nullptr;
}

void FormulaireRessource::activer(const Saisie& s, bool actif) {
    if (s.sorte == Sorte::markdown)
        static_cast<ChampMarkdown*>(s.widget)->activer(actif);
    else
        s.widget->setEnabled(actif);
}

void FormulaireRessource::poser(const Json& ligne_) {
    ligne = ligne_;
    courant = ligne.is_object() ? valeurs::texte_de(ligne, "id") : QString();
    for (const Champ& champ : ressource.champs) {
        // The two branches are not both references, so the chosen value is copied into a
        // temporary, and binding it to a const reference keeps it alive until the end of the loop
        // body.
        const Json& valeur = ligne.is_object() ? valeurs::champ(ligne, json::utf8(champ.cle)) : Json();
        _poser_valeur(champ, valeur);
        // A field open at creation only is locked as soon as the row has an identifier.
        // corps_du_formulaire() applies the same test, so what is locked here is not sent either.
        if (const Saisie* s = saisie(champ.cle))
            activer(*s, !(champ.lecture_seule || (champ.creation_seule && !courant.isEmpty())));
    }
    if (ligne.is_object() && !valeurs::vide(valeurs::champ(ligne, "_local"))) {
        etat->setText(QStringLiteral("Cette ligne attend le retour du réseau pour partir."));
        etat->show();
    } else {
        etat->clear();
        etat->hide();
    }
}

void FormulaireRessource::_poser_valeur(const Champ& champ, const Json& valeur) {
    const Saisie* s = saisie(champ.cle);
    if (!s)
        return;
    QWidget* w = s->widget;
    switch (s->sorte) {
    case Sorte::photo:
        static_cast<photo::ChampPhoto*>(w)->poser_existante(valeurs::vide(valeur) ? QString() : valeurs::texte(valeur));
        break;
    case Sorte::multiples:
        static_cast<ChoixMultiples*>(w)->poser(valeur);
        break;
    case Sorte::markdown:
        static_cast<ChampMarkdown*>(w)->poser(valeur);
        break;
    case Sorte::texte_long:
        static_cast<QPlainTextEdit*>(w)->setPlainText(_texte(valeur));
        break;
    case Sorte::nombre:
        static_cast<nombre::ChampNombre*>(w)->poser(valeur);
        break;
    case Sorte::date_facultative:
        static_cast<DateFacultative*>(w)->poser(_date(valeur));
        break;
    case Sorte::date:
        // This widget has no empty state, so a missing or unreadable date shows as today. Only
        // DateFacultative can stay empty.
        static_cast<QDateEdit*>(w)->setDate(_date(valeur).value_or(QDate::currentDate()));
        break;
    case Sorte::heure: {
        // "14:30:00" is cut to "14:30" to fit the format. A missing time becomes 08:00, while an
        // unreadable one leaves the time already shown.
        const QString texte = valeurs::vide(valeur) ? QStringLiteral("08:00") : valeurs::texte(valeur);
        const QTime heure = QTime::fromString(valeurs::debut(texte, 5), FORMAT_HEURE);
        if (heure.isValid())
            static_cast<QTimeEdit*>(w)->setTime(heure);
        break;
    }
    case Sorte::case_a_cocher:
        static_cast<QCheckBox*>(w)->setChecked(!valeurs::vide(valeur));
        break;
    case Sorte::liste: {
        auto* liste = static_cast<QComboBox*>(w);
        const QString texte = valeur.is_null() ? QString() : valeurs::texte(valeur);
        if (champ.type == QLatin1String("ref")) {
            // Must come before the search below: a reference that the year or class filter left
            // out is added here, and would otherwise be replaced by the first row.
            _ajouter_la_valeur_hors_liste(champ, liste, valeur);
        } else if (!texte.isEmpty() && liste->findData(texte) < 0) {
            // A stored choice that the list no longer proposes but the field's own choices hold.
            for (const auto& [code, libelle] : champ.choix)
                if (code == texte) {
                    liste->addItem(libelle, texte);
                    break;
                }
        }
        // findData() gives -1 for an unknown value, brought back to 0. Changing the index also
        // sets off the cascade when this list is a class or a year.
        liste->setCurrentIndex(valeur.is_null() ? 0 : std::max(liste->findData(texte), 0));
        break;
    }
    case Sorte::ligne:
        static_cast<QLineEdit*>(w)->setText(_texte(valeur));
        break;
    case Sorte::aucune:
        break;
    }
}

// The reverse of _poser_valeur(): dates leave as yyyy-MM-dd and times as HH:mm. Long and Markdown
// texts do not go through texte_ou_rien(), so only the one-line field, the photo and the lists
// turn an empty text into null.
Json FormulaireRessource::_lire_valeur(const Champ& champ) const {
    const Saisie* s = saisie(champ.cle);
    if (!s)
        return Json();
    const QWidget* w = s->widget;
    switch (s->sorte) {
    case Sorte::photo:
        return texte_ou_rien(static_cast<const photo::ChampPhoto*>(w)->base64);
    case Sorte::multiples: {
        Json liste = Json::array();
        for (const QString& identifiant : static_cast<const ChoixMultiples*>(w)->valeurs())
            liste.push_back(json::utf8(identifiant));
        return liste;
    }
    case Sorte::markdown:
        return json::depuis(static_cast<const ChampMarkdown*>(w)->texte());
    case Sorte::texte_long:
        return json::depuis(valeurs::sans_blancs(static_cast<const QPlainTextEdit*>(w)->toPlainText()));
    case Sorte::nombre:
        return static_cast<const nombre::ChampNombre*>(w)->valeur();
    case Sorte::date_facultative: {
        const auto jour = static_cast<const DateFacultative*>(w)->valeur();
        return jour ? json::depuis(jour->toString(FORMAT_DATE)) : Json();
    }
    case Sorte::date:
        return json::depuis(static_cast<const QDateEdit*>(w)->date().toString(FORMAT_DATE));
    case Sorte::heure:
        return json::depuis(static_cast<const QTimeEdit*>(w)->time().toString(FORMAT_HEURE));
    case Sorte::case_a_cocher:
        return static_cast<const QCheckBox*>(w)->isChecked();
    case Sorte::liste: {
        // A list without any row has no current data; the invalid QVariant is read as an empty
        // choice, thus null.
        const QVariant donnee = static_cast<const QComboBox*>(w)->currentData();
        return texte_ou_rien(donnee.isValid() ? donnee.toString() : QString());
    }
    case Sorte::ligne:
        return texte_ou_rien(valeurs::sans_blancs(static_cast<const QLineEdit*>(w)->text()));
    case Sorte::aucune:
        break;
    }
    return Json();
}

Json FormulaireRessource::corps_du_formulaire() const {
    Json corps_ = Json::object();
    for (const Champ& champ : ressource.champs) {
        if (champ.lecture_seule || (champ.creation_seule && !courant.isEmpty()))
            continue;
        Json valeur = _lire_valeur(champ);
        if (champ.type == QLatin1String("photo")) {
            // A field "photo" is sent as "photo_base64", and only when the widget holds an image.
            // Without one the key is left out, whereas other emptied fields are sent so that the
            // stored value is cleared.
            if (valeur.is_string() && !valeur.get_ref<const std::string&>().empty())
                corps_[json::utf8(champ.cle + QStringLiteral("_base64"))] = std::move(valeur);
            continue;
        }
        corps_[json::utf8(champ.cle)] = std::move(valeur);
    }
    if (choix_ecole)
        corps_["ecole"] = texte_ou_rien(ecole_du_formulaire());
    return corps_;
}

QStringList FormulaireRessource::manquants(const Json& corps_) const {
    QStringList libelles;
    for (const Champ& champ : ressource.champs) {
        if (!champ.requis || (champ.creation_seule && !courant.isEmpty()))
            continue;
        const std::string cle = json::utf8(champ.cle);
        // A required check box must be ticked, since false counts as missing.
        if (!corps_.is_object() || !corps_.contains(cle) || manque(corps_[cle]))
            libelles.append(champ.libelle);
    }
    if (choix_ecole) {
        // The school is not one of the resource's fields, so the loop above did not see it. It
        // goes first in the message, as it does on the form.
        const Json& e = valeurs::champ(corps_, "ecole");
        if (e.is_null() || (e.is_string() && e.get_ref<const std::string&>().empty()))
            libelles.prepend(QStringLiteral("École"));
    }
    return libelles;
}

void FormulaireRessource::valider() {
    const Json corps_ = corps_du_formulaire();
    const QStringList absents = manquants(corps_);
    if (!absents.isEmpty()) {
        dire(QStringLiteral("À renseigner : ") + absents.join(QStringLiteral(", ")), QStringLiteral("alerte"));
        return;
    }
    dire(QString());
    // Stops a second click from sending the same row twice. The button stays off until the
    // receiver of the signal calls refuser() or fermer(), so each save has to end in one of them.
    bouton_enregistrer->setEnabled(false);
    Q_EMIT enregistre(corps_);
}

void FormulaireRessource::refuser(const QString& message) {
    bouton_enregistrer->setEnabled(true);
    dire(message, QStringLiteral("erreur"));
}

void FormulaireRessource::fermer() {
    bouton_enregistrer->setEnabled(true);
    accept();
}

// The school given by the caller wins, then the selector, which exists only for a new row, then
// the school of the row. Empty means that none is known, and the school-bound readings then run
// without one.
QString FormulaireRessource::ecole_du_formulaire() const {
    if (!ecole.isEmpty())
        return ecole;
    if (choix_ecole) {
        const QVariant donnee = choix_ecole->currentData();
        return donnee.isValid() ? donnee.toString() : QString();
    }
    return valeurs::texte_de(ligne, "ecole");
}

const Champ* FormulaireRessource::_annee_du_formulaire_champ() const {
    for (const Champ& champ : ressource.champs)
        if (champ.type == QLatin1String("ref") && champ.ref == QLatin1String("annees-scolaires"))
            return &champ;
    return nullptr;
}

std::vector<Json> FormulaireRessource::_annees(const QString& ecole_) const {
    if (!miroir)
        return {};
    return miroir->lister(QStringLiteral("annees-scolaires"), ecole_, Json(), QStringLiteral("-date_debut"));
}

QString FormulaireRessource::_annee_ouverte(const QString& ecole_) const {
    QString ouverte;
    int ouvertes = 0;
    for (const Json& annee : _annees(ecole_))
        if (annees::vrai(valeurs::champ(annee, "est_active"))) {
            ouverte = valeurs::texte_de(annee, "id");
            ++ouvertes;
        }
    // Only a single open year can serve as a default. Without a school, two schools with one open
    // year each count 2, and the result is empty rather than one of them at random.
    return ouvertes == 1 ? ouverte : QString();
}

QString FormulaireRessource::_libelle_annee(const QString& identifiant) const {
    if (!miroir || identifiant.isEmpty())
        return {};
    const std::optional<Json> annee = miroir->lire(QStringLiteral("annees-scolaires"), identifiant);
    return annee ? valeurs::texte_de(*annee, "libelle") : QString();
}

// Someone looking at a past year creates in that year, not in the open one. The year is first
// sought for the school; failing that, a single regarded year is taken as it is; with several and
// no match, the open year is the fallback.
QString FormulaireRessource::_annee_de_creation(const QString& ecole_) const {
    if (!annee_regardee || annee_regardee->active)
        return _annee_ouverte(ecole_);
    QString identifiant = ecole_.isEmpty() ? QString() : annee_regardee->id_de(ecole_);
    if (identifiant.isEmpty() && annee_regardee->ids.size() == 1)
        identifiant = annee_regardee->ids.constFirst();
    return identifiant.isEmpty() ? _annee_ouverte(ecole_) : identifiant;
}

// The years whose rows the lists may offer; nullopt means no limit. The form's own year field or
// the year selector decides first. If that choice is empty, the past year being looked at is used,
// then every open year of the school.
std::optional<QSet<QString>> FormulaireRessource::annees_retenues() const {
    if (const Champ* propre = _annee_du_formulaire_champ()) {
        const auto* liste = qobject_cast<const QComboBox*>(widget(propre->cle));
        const QString valeur = liste ? liste->currentData().toString() : QString();
        if (!valeur.isEmpty())
            return QSet<QString>{valeur};
    } else if (choix_annee) {
        const QString donnee = choix_annee->currentData().toString();
        if (donnee == TOUTES_LES_ANNEES)
            return std::nullopt;
        if (!donnee.isEmpty())
            return QSet<QString>{donnee};
    }
    const QString ecole_ = ecole_du_formulaire();
    const QString creation = _annee_de_creation(ecole_);
    if (!creation.isEmpty() && annee_regardee && !annee_regardee->active)
        return QSet<QString>{creation};
    QSet<QString> ouvertes;
    for (const Json& annee : _annees(ecole_))
        if (annees::vrai(valeurs::champ(annee, "est_active")))
            ouvertes.insert(valeurs::texte_de(annee, "id"));
    // An empty set would filter out each row tied to a year. With no open year the lists are left
    // unbounded instead.
    if (ouvertes.isEmpty())
        return std::nullopt;
    return ouvertes;
}

// The first class field of the form other than `champ` gives the filter. An empty result means no
// filter: the referenced rows do not depend on a class, the resource opts out, or no class is
// chosen yet.
QString FormulaireRessource::classe_choisie(const Champ& champ) const {
    if (!PAR_CLASSE.contains(champ.ref) || SANS_CASCADE.contains(ressource.nom))
        return {};
    for (const Champ& c : ressource.champs) {
        if (c.type != QLatin1String("ref") || c.ref != QLatin1String("classes") || c.cle == champ.cle)
            continue;
        const auto* liste = qobject_cast<const QComboBox*>(widget(c.cle));
        return liste ? liste->currentData().toString() : QString();
    }
    return {};
}

namespace {

// A yearly row offered for the retained years: one without a year at all; one whose year is
// one of them; one whose year is null as the mirror reads it, in every year, or in those of its
// `annees_scolaires` list when that list names some.
bool dans_les_annees(const Json& ligne, const QSet<QString>& annees_) {
    if (!ligne.is_object() || !ligne.contains("annee_scolaire"))
        return true;
    const Json& annee = ligne["annee_scolaire"];
    if (!annee.is_null())
        return annees_.contains(valeurs::texte(annee));
    const Json& liste = valeurs::champ(ligne, "annees_scolaires");
    if (!liste.is_array() || liste.empty())
        return true;
    return std::any_of(liste.cbegin(), liste.cend(),
                       [&](const Json& a) { return !a.is_null() && annees_.contains(valeurs::texte(a)); });
}

// The text under `cle`, the row's identifier when that is empty.
QString texte_ou_id(const Json& ligne, const QString& cle) {
    const QString t = valeurs::texte_de(ligne, json::utf8(cle));
    return t.isEmpty() ? valeurs::texte_de(ligne, "id") : t;
}

} // namespace

// Reads the mirror without testing it, so the caller must have done so. The filters add up: year,
// then class, then the cycles of the school.
std::vector<Json> FormulaireRessource::_lignes_de_reference(const Champ& champ, const QString& ecole_) const {
    std::vector<Json> lignes = miroir->lister(champ.ref, ecole_, Json(), champ.ref_libelle);
    if (ANNUELLES.contains(champ.ref))
        if (const std::optional<QSet<QString>> retenues = annees_retenues())
            std::erase_if(lignes, [&](const Json& l) { return !dans_les_annees(l, *retenues); });
    if (PAR_CLASSE.contains(champ.ref))
        if (const QString classe = classe_choisie(champ); !classe.isEmpty()) {
            const std::string cle = json::utf8(PAR_CLASSE.value(champ.ref));
            std::erase_if(lignes, [&](const Json& l) {
                const Json& c = valeurs::champ(l, cle);
                // A row without a class suits every class and stays. With class c1 chosen, a row
                // of c2 goes, while a row of c1 and a row with an empty class remain.
                return !valeurs::vide(c) && valeurs::texte(c) != classe;
            });
        }
    if (champ.ref_filtre == QLatin1String("cycles_de_l_ecole") && !ecole_.isEmpty())
        if (const std::optional<Json> fiche = miroir->lire(QStringLiteral("ecoles"), ecole_)) {
            // A school with no cycle ticked leaves this set empty and so removes every row;
            // pourquoi_vide() then sends the user to the school's record. If the mirror has no
            // record of the school, the filter is not applied.
            QSet<QString> cycles;
            if (const Json& liste = valeurs::champ(*fiche, "cycles"); liste.is_array())
                for (const Json& c : liste)
                    cycles.insert(valeurs::texte(c));
            std::erase_if(lignes, [&](const Json& l) { return !cycles.contains(valeurs::texte_de(l, "cycle")); });
        }
    return lignes;
}

void FormulaireRessource::_remplir_les_annees() {
    if (!choix_annee)
        return;
    const QString ecole_ = ecole_du_formulaire();
    // An empty selector is being filled for the first time and has no choice to keep. Later, after
    // a change of school, the former choice is looked for again.
    const QVariant avant = choix_annee->count() > 0 ? choix_annee->currentData() : QVariant();
    // Clearing and filling move the index and would refill the references several times with half
    // a list. The callers run _remplir_references() themselves afterwards.
    const QSignalBlocker bloque(choix_annee);
    choix_annee->clear();
    const QString ouverte = _annee_ouverte(ecole_);
    const QString libelle = ouverte.isEmpty() ? QString() : _libelle_annee(ouverte);
    choix_annee->addItem(libelle.isEmpty() ? QStringLiteral("Année ouverte")
                                           : QStringLiteral("Année ouverte (") + libelle + QLatin1Char(')'),
                         ANNEE_OUVERTE);
    for (const Json& annee : _annees(ecole_)) {
        const QString id = valeurs::texte_de(annee, "id");
        // Already offered as the first entry under "Année ouverte".
        if (id == ouverte)
            continue;
        const QString l = valeurs::texte_de(annee, "libelle");
        choix_annee->addItem(l.isEmpty() ? id : l, id);
    }
    choix_annee->addItem(QStringLiteral("Toutes les années"), TOUTES_LES_ANNEES);
    QString voulue = avant.isValid() ? avant.toString() : QString();
    if (voulue.isEmpty()) {
        const QString de_la_ligne = valeurs::texte_de(ligne, "annee_scolaire");
        // An existing row of a closed year opens the lists on that year, or its own class would
        // not be among the entries. A row of the open year, or a new one, starts on the open year.
        voulue = !de_la_ligne.isEmpty() && de_la_ligne != ouverte ? de_la_ligne : ANNEE_OUVERTE;
    }
    // After a change of school the former year may not exist any more; the selection then goes
    // back to the first entry.
    choix_annee->setCurrentIndex(std::max(choix_annee->findData(voulue), 0));
}

// Without arguments, refills every reference list. `sauf` names the field that has just changed,
// whose list must not be rebuilt under the user's choice. `seulement` limits the work to some
// referenced resources. Each list keeps its value when the new rows still hold it.
void FormulaireRessource::_remplir_references(const QString& sauf, const std::optional<QSet<QString>>& seulement) {
    if (!miroir)
        return;
    const QString ecole_ = ecole_du_formulaire();
    for (const Champ& champ : ressource.champs) {
        if ((!sauf.isEmpty() && champ.cle == sauf) || (seulement && !seulement->contains(champ.ref)))
            continue;
        if (champ.type == QLatin1String("refs")) {
            if (champ.ref.isEmpty())
                continue;
            auto* grille_ = qobject_cast<ChoixMultiples*>(widget(champ.cle));
            if (!grille_)
                continue;
            // Multiple choices that do not depend on a year are read without a school, so rows of
            // all schools are proposed.
            const std::vector<Json> lignes = ANNUELLES.contains(champ.ref)
                                                 ? _lignes_de_reference(champ, ecole_)
                                                 : miroir->lister(champ.ref, {}, Json(), champ.ref_libelle);
            ressources::Paires paires;
            for (const Json& l : lignes)
                paires.emplace_back(texte_ou_id(l, champ.ref_cle), texte_ou_id(l, champ.ref_libelle));
            grille_->remplir(paires);
            continue;
        }
        if (champ.type != QLatin1String("ref"))
            continue;
        auto* liste = qobject_cast<QComboBox*>(widget(champ.cle));
        if (!liste)
            continue;
        const QString avant = liste->currentData().toString();
        {
            // clear() and addItem() both change the index; unblocked, they would start the cascade
            // again in the middle of the filling. The inner braces end the blocking before the
            // signal sent below.
            const QSignalBlocker bloque(liste);
            liste->clear();
            const std::vector<Json> lignes = _lignes_de_reference(champ, ecole_);
            // The reason replaces the choices as a row with empty data, read as null. A required
            // list that has rows gets no empty one, so its first row is selected.
            if (lignes.empty())
                liste->addItem(pourquoi_vide(champ), QString());
            else if (!champ.requis)
                liste->addItem(QStringLiteral("—"), QString());
            for (const Json& l : lignes)
                liste->addItem(texte_ou_id(l, champ.ref_libelle), texte_ou_id(l, champ.ref_cle));
            if (!avant.isEmpty())
                liste->setCurrentIndex(std::max(liste->findData(avant), 0));
        }
        // The lists that depend on this one were not told that its value has gone. The signal is
        // sent by hand even if the index is the same number as before, since the row behind it has
        // changed.
        if (!avant.isEmpty() && liste->currentData().toString() != avant)
            Q_EMIT liste->currentIndexChanged(liste->currentIndex());
    }
}

// Names the narrowest filter that can explain the empty list, in the order class, year, cycles,
// school: with a class chosen, "Aucune évaluation dans la classe " is followed by its name.
QString FormulaireRessource::pourquoi_vide(const Champ& champ) const {
    const QString debut = AUCUN.value(champ.ref, RIEN_A_CHOISIR);
    if (const QString classe = classe_choisie(champ); !classe.isEmpty() && miroir) {
        const std::optional<Json> fiche = miroir->lire(QStringLiteral("classes"), classe);
        const QString nom = fiche ? valeurs::texte_de(*fiche, "nom") : QString();
        return nom.isEmpty() ? debut + QStringLiteral(" dans cette classe") : debut + QStringLiteral(" dans la classe ") + nom;
    }
    // The year is named only when there is exactly one; with several retained, or a year without a
    // label, a broader reason is sought below.
    if (ANNUELLES.contains(champ.ref))
        if (const std::optional<QSet<QString>> retenues = annees_retenues(); retenues && retenues->size() == 1)
            if (const QString libelle = _libelle_annee(*retenues->cbegin()); !libelle.isEmpty())
                return debut + QStringLiteral(" dans l'année ") + libelle;
    if (champ.ref_filtre == QLatin1String("cycles_de_l_ecole"))
        return debut + QStringLiteral(" pour les cycles de cette école — cochez-les dans sa fiche");
    if (const ressources::Ressource* cible = ressources::trouver(champ.ref);
        cible && cible->par_ecole && !ecole_du_formulaire().isEmpty())
        return debut + QStringLiteral(" dans cette école");
    return debut;
}

void FormulaireRessource::_relier_la_cascade() {
    if (choix_annee)
        connect(choix_annee, &QComboBox::currentIndexChanged, this, [this] { _remplir_references(); });
    if (const Champ* propre = _annee_du_formulaire_champ())
        if (auto* liste = qobject_cast<QComboBox*>(widget(propre->cle))) {
            // The key is copied into the lambda, which outlives this function.
            const QString cle = propre->cle;
            connect(liste, &QComboBox::currentIndexChanged, this, [this, cle] { _remplir_references(cle); });
        }
    // A change of class refills only the lists filtered by class, while a change of year refills
    // all but the year field itself, since the classes depend on it too.
    const QSet<QString> par_classe(PAR_CLASSE.keyBegin(), PAR_CLASSE.keyEnd());
    for (const Champ& champ : ressource.champs) {
        if (champ.type != QLatin1String("ref") || champ.ref != QLatin1String("classes"))
            continue;
        if (auto* liste = qobject_cast<QComboBox*>(widget(champ.cle))) {
            const QString cle = champ.cle;
            connect(liste, &QComboBox::currentIndexChanged, this,
                    [this, cle, par_classe] { _remplir_references(cle, par_classe); });
        }
    }
}

void FormulaireRessource::_sur_ecole() {
    // Years first: the references are bounded by the year selected there, which may belong to the
    // former school. Its signals are blocked meanwhile, so the lists are refilled once, by the
    // next call.
    _remplir_les_annees();
    _remplir_references();
}

// Adds the stored reference when the filters left it out, such as a class of a closed year.
// Without it, opening the row and saving it would replace the reference with the first entry of
// the list.
void FormulaireRessource::_ajouter_la_valeur_hors_liste(const Champ& champ, QComboBox* liste, const Json& valeur) {
    if (!miroir || !liste || valeur.is_null())
        return;
    const QString texte = valeurs::texte(valeur);
    if (texte.isEmpty() || liste->findData(texte) >= 0)
        return;
    std::optional<Json> fiche;
    if (champ.ref_cle == QLatin1String("id")) {
        fiche = miroir->lire(champ.ref, texte);
    } else {
        const std::string cle = json::utf8(champ.ref_cle);
        // Searched without a school, as the row may belong to another one. The comparison is
        // between JSON values, so the number 3 does not match the text "3".
        for (const Json& l : miroir->lister(champ.ref))
            if (l.is_object() && l.contains(cle) && l[cle] == valeur) {
                fiche = l;
                break;
            }
    }
    if (!fiche)
        return;
    // The single row with empty data is the message of pourquoi_vide(), no longer true once an
    // entry exists. An optional list keeps it, as its only way to choose nothing.
    if (champ.requis && liste->count() == 1 && liste->itemData(0).toString().isEmpty())
        liste->removeItem(0);
    const QString libelle = valeurs::texte_de(*fiche, json::utf8(champ.ref_libelle));
    liste->addItem(libelle.isEmpty() ? texte : libelle, texte);
}

} // namespace formulaire
