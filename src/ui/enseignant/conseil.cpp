/*
 * Runs the class council page: for a chosen class and term it lays the report cards in rank order,
 * lets the council's appreciation and decision be typed on each line, and sends what changed.
 * Reads go from the mirror into `_lire`, then `_poser`, which fills the table and keeps the cards
 * in `bulletins`. Changes are not tracked as they are typed: `modifiees` compares the table with
 * `bulletins` whenever asked, so the two must stay row for row alike. `_en_cours` silences the
 * edit signals while code fills cells. After a save the page redraws from the mirror, then puts
 * refused words back.
 */
#include "ui/enseignant/conseil.h"

#include "api/annees.h"
#include "api/capacites.h"
#include "api/client.h"
#include "catalogue/ressources.h"
#include "socle/decimal.h"
#include "socle/texte.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"
#include "ui/kit/lecture.h"
#include "ui/kit/occupation.h"
#include "ui/kit/tableau.h"
#include "ui/ressource/pages_ouvertes.h"
#include "ui/ressource/ressource.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>
#include <limits>
#include <tuple>

namespace conseil {

// Suggestions only: `_liste_des_decisions` puts them in an editable box, so the council may write
// other words.
const QStringList& DECISIONS_USUELLES() {
    static const QStringList d{QStringLiteral("Admis"),     QStringLiteral("Admis par rachat"),
                               QStringLiteral("Redouble"),  QStringLiteral("Exclu"),
                               QStringLiteral("Réorienté"), QStringLiteral("Passe en classe supérieure")};
    return d;
}

// The order is that of the column constants from RANG to DECISION and of the cells given to
// `aligner_entete` in `_poser`; moving a title alone would put it over another column's values.
const QStringList& COLONNES() {
    static const QStringList c{QStringLiteral("Rang"),    QStringLiteral("Élève"),        QStringLiteral("Moyenne"),
                               QStringLiteral("Proposé"), QStringLiteral("Appréciation"), QStringLiteral("Décision")};
    return c;
}

namespace {

// An average as the grade grid writes marks: two decimals after a comma (« 14,00 » beside
// « 13,62 »); a value that is no number as it is.
QString moyenne_ecrite(const Json& v) {
    // A float goes through `depuis_reel`; a whole number or a string is parsed from its text, so
    // 14 and "14" both give « 14,00 ». Null, a boolean or a text that does not parse leaves `d`
    // empty, and the value's own text is returned.
    std::optional<Decimal> d;
    if (v.is_number_float())
        d = Decimal::depuis_reel(v.get<double>());
    else if (v.is_number() || v.is_string())
        d = Decimal::lire_plein(valeurs::sans_blancs(valeurs::texte(v)));
    return d ? d->fixe(2).replace(QLatin1Char('.'), QLatin1Char(',')) : valeurs::texte(v);
}

// The sort key of a card, worked out once per card so that the comparisons do not read the JSON
// again.
struct Cle {
    bool sans_rang;
    long long rang;
    QString nom;
};

// Only null and the empty string count as no rank. A rank of 0, or one that cannot be read, still
// counts as a rank.
bool sans_rang(const Json& carte) {
    const Json& r = valeurs::champ(carte, "rang");
    return r.is_null() || (r.is_string() && r.get_ref<const std::string&>().empty());
}

// A rank read from its decimal digits, as a whole number, whether they stand alone or before the
// words of the rank: « 9 », « 9e », « 1er », « 12e ex æquo » (a rank beyond the largest one holds
// there); anything else (no digit first, a sign, a decimal point), 0.
long long rang_numerique(const Json& carte) {
    const QString t = valeurs::sans_blancs(valeurs::texte_ou_vide(carte, "rang"));
    long long n = 0;
    qsizetype i = 0;
    for (; i < t.size() && t.at(i) >= QLatin1Char('0') && t.at(i) <= QLatin1Char('9'); ++i) {
        const int chiffre = t.at(i).unicode() - '0';
        // The test comes before the multiplication, which would overflow. With n at
        // 922337203685477580, a 7 still fits and gives the largest value exactly, while an 8 does
        // not and is held at that value; further digits leave it there.
        if (n > (std::numeric_limits<long long>::max() - chiffre) / 10)
            n = std::numeric_limits<long long>::max();
        else
            n = n * 10 + chiffre;
    }
    if (i == 0) return 0;
    // The character after the digits decides: in « 9e » it is a letter, so 9 is kept, while in «
    // 12.5 » it is a point, so the result is 0 and not 12.
    if (i < t.size() && !t.at(i).isLetter() && !t.at(i).isSpace()) return 0;
    return n;
}

// The text by which two cards are held to be the same pupil's: the first filled key of the three,
// tried in this order. The card's own id comes last, so a card that names nobody is not merged
// with another that has a different id.
QString personne(const Json& carte) {
    for (const char* cle : {"eleve", "inscription", "eleve_nom"}) {
        const Json& v = valeurs::champ(carte, cle);
        if (!valeurs::vide(v)) return valeurs::texte(v);
    }
    return valeurs::texte_ou_vide(carte, "id");
}

QString rogne(const QString& t) { return valeurs::sans_blancs(t); }

}  // namespace

// Puts the cards in council order and keeps one card per pupil. The key carries the card's index,
// so the sort moves small keys and not whole JSON values.
QList<Json> lignes_du_conseil(const QList<Json>& bulletins) {
    std::vector<std::pair<Cle, qsizetype>> ordre;
    ordre.reserve(static_cast<size_t>(bulletins.size()));
    for (qsizetype i = 0; i < bulletins.size(); ++i) {
        const Json& b = bulletins[i];
        ordre.push_back({Cle{sans_rang(b), rang_numerique(b), texte::plat(valeurs::texte_ou_vide(b, "eleve_nom"))}, i});
    }
    // Cards with a rank come first, then by rank, then by name: ranks 2, none and 1 come out as 1,
    // 2, none. A rank that reads as 0 stands before rank 1. The sort is stable, so cards equal on
    // all three keep the order they were given in.
    std::stable_sort(ordre.begin(), ordre.end(), [](const auto& a, const auto& b) {
        if (a.first.sans_rang != b.first.sans_rang) return !a.first.sans_rang;
        if (a.first.rang != b.first.rang) return a.first.rang < b.first.rang;
        return a.first.nom < b.first.nom;
    });
    QList<Json> lignes;
    QSet<QString> vus;
    for (const auto& [cle, i] : ordre) {
        const QString qui = personne(bulletins[i]);
        // This comes after the sort, so the card kept for a pupil is the best placed of his cards;
        // before it, the order of the input would decide.
        if (vus.contains(qui)) continue;
        vus.insert(qui);
        lignes.append(bulletins[i]);
    }
    return lignes;
}

// Builds the body to send, holding just the fields that differ from the card; an empty object
// means the line is unchanged, which is how `modifiees` recognises it. Both sides are trimmed, so
// « Admis » followed by a space is no change. A field that was emptied is a change, and goes out
// as an empty string.
Json changements(const Json& avant, const QString& appreciation, const QString& decision) {
    Json corps = Json::object();
    const QString a = rogne(appreciation);
    if (a != rogne(valeurs::texte_ou_vide(avant, "appreciation_conseil")))
        corps["appreciation_conseil"] = json::utf8(a);
    const QString d = rogne(decision);
    if (d != rogne(valeurs::texte_ou_vide(avant, "decision_conseil"))) corps["decision_conseil"] = json::utf8(d);
    return corps;
}

// Works out what each field comes to once `corps` is applied: the council's words when there are
// some, else the proposal. With « Admis » proposed and « Redouble » decided, a body that empties
// the decision brings « Admis » back.
Json retenues(const Json& avant, const Json& corps) {
    auto conseil = [&](const char* cle) {
        // Presence of the key is tested, not its content: a field emptied by the council is in
        // `corps` as an empty string and must win over the old text in `avant`.
        const bool donne = corps.is_object() && corps.contains(cle);
        return rogne(valeurs::texte_ou_vide(donne ? corps.at(cle) : valeurs::champ(avant, cle)));
    };
    auto retenue = [&](const char* cle_conseil, const char* cle_proposee) {
        const QString c = conseil(cle_conseil);
        return c.isEmpty() ? valeurs::texte_ou_vide(avant, cle_proposee) : c;
    };
    Json r = Json::object();
    r["appreciation_retenue"] = json::utf8(retenue("appreciation_conseil", "appreciation"));
    r["decision_retenue"] = json::utf8(retenue("decision_conseil", "decision"));
    return r;
}

}  // namespace conseil

// ---- The council page -----------------------------------------------------------------------

namespace conseil {

namespace {

const QString TITRE = QStringLiteral("Conseil de classe");
const QString SOUS_TITRE = QStringLiteral(
    "Appréciations et décisions du conseil, élève après élève. La moyenne, le rang et la proposition sont le calcul.");
// `enregistrer` compares the reason of a refusal with this text, letter for letter, to recognise
// an edit conflict. Should the wording differ from the one `modifier_la_ligne` returns, the typed
// words would be put back over the newer version.
const QString CONFLIT = QStringLiteral("quelqu'un l'a modifiée entre-temps ; voici sa version");

// Writing needs all three: rights that allow the change, a resource that is not read only, and a
// write that the capabilities say is served. No screen means no writing.
bool peut_ecrire_sur(const ressource::EcranRessource* ecran) {
    if (!ecran) return false;
    ressources::Droits droits;
    if (ecran->droits) droits = QStringList(ecran->droits->begin(), ecran->droits->end());
    return ecran->ressource.modifiable_par(droits) && !ecran->ressource.lecture_seule &&
           ecran->ressource.ecriture_servie(ecran->capacites);
}

// The plural starts at 2, as in French: 0 and 1 leave the word as it is, hence « 0 bulletin » and
// « 2 bulletins ».
QString pluriel(long long n, const QString& mot) { return mot + (n > 1 ? QStringLiteral("s") : QString()); }

QComboBox* liste_de_choix() {
    auto* c = new QComboBox;
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    c->setMinimumWidth(160);
    return c;
}

QLabel* discrete(const QString& texte) {
    auto* l = new QLabel(texte);
    l->setProperty("role", QStringLiteral("discret"));
    return l;
}

}  // namespace

// With `a_l_ouverture` the cards are read here but laid out by `ouvrir`; without it the table is
// filled before the constructor returns. A null screen is accepted: the page then has no mirror to
// read and cannot write.
PageConseil::PageConseil(ressource::EcranRessource* ecran_, const QString& classe_, const QString& periode_,
                         bool a_l_ouverture)
    : modale::Page(TITRE, SOUS_TITRE, ecran_, 1200),
      ecran(ecran_),
      miroir(ecran_ ? ecran_->miroir : nullptr),
      peut_ecrire(peut_ecrire_sur(ecran_)),
      choix_classe(liste_de_choix()),
      choix_periode(liste_de_choix()) {
    auto* choix = new QHBoxLayout;
    choix->setSpacing(10);
    choix->addWidget(discrete(QStringLiteral("Classe")));
    choix->addWidget(choix_classe);
    choix->addWidget(discrete(QStringLiteral("Période")));
    choix->addWidget(choix_periode);
    choix->addStretch(1);
    corps->addLayout(choix);

    etat = new QLabel;
    etat->setObjectName(QStringLiteral("SousTitre"));
    etat->setTextFormat(Qt::PlainText);
    etat->setWordWrap(true);
    corps->addWidget(etat);

    tableau = new QTableWidget;
    tableau::habiller(tableau, COLONNES(), APPRECIATION);
    tableau->setMinimumHeight(360);
    // This also fires for cells set by code, which is why `_sur_modification` looks at `_en_cours`
    // first.
    connect(tableau, &QTableWidget::itemChanged, this, [this] { _sur_modification(); });
    corps->addWidget(tableau, 1);

    QPushButton* fermer_ = bouton(QStringLiteral("Fermer"));
    connect(fermer_, &QPushButton::clicked, this, [this] { fermer(); });
    bouton_enregistrer = bouton(QStringLiteral("Enregistrer"), QStringLiteral("principal"));
    connect(bouton_enregistrer, &QPushButton::clicked, this, [this] { enregistrer(); });

    // The choosers are filled before their signals are connected, so the opening choice does not
    // start a second read through `_sur_classe` or `_sur_choix`.
    _remplir_les_choix(classe_, periode_);
    connect(choix_classe, &QComboBox::currentIndexChanged, this, [this] { _sur_classe(); });
    connect(choix_periode, &QComboBox::currentIndexChanged, this, [this](int r) { _sur_choix(r); });
    // New cards (stopped again, received by a synchronisation) show as soon as the screen under
    // the page reads its rows again.
    if (ecran) connect(ecran, &ressource::EcranRessource::lignes_relues, this, [this] { _suivre(); });
    if (a_l_ouverture) {
        // Held from the read on: the screen's rows read again meanwhile lay nothing out.
        _a_poser.emplace();
        *_a_poser = _lire();
    } else {
        dessiner();
    }
}

// The second half of an opening with `a_l_ouverture`: lays out the cards that the constructor
// read. A page built without it has nothing in `_a_poser` and is simply opened.
void PageConseil::ouvrir() {
    // Read again before the page shows: it never shows its table empty.
    if (_a_poser && std::exchange(_relire_a_l_ouverture, false)) {
        // The current choices are passed back in, so refreshing the lists keeps the class and term
        // if they still have cards.
        _remplir_les_choix(classe(), periode());
        *_a_poser = _lire();
    }
    open();
    if (!_a_poser) return;
    auto [lignes, fermee] = std::move(*_a_poser);
    // Emptied before the layout: from here on `_suivre` redraws directly, and no longer just asks
    // for another read.
    _a_poser.reset();
    _poser(std::move(lignes), fermee);
}

// With a screen, the reload comes back to the page through `lignes_relues` and `_suivre`; without
// one, `_suivre` is called directly. Either way, lines being typed are left alone.
bool PageConseil::relire_la_page() {
    if (ecran)
        ecran->recharger();
    else
        _suivre();
    return true;
}

// Brings the page up to date after the screen has read its rows again, unless that would disturb
// work in progress.
void PageConseil::_suivre() {
    // Lines typed and not saved, or an appreciation being typed, stay as they are under the
    // person's hands: the save redraws.
    const QWidget* clavier = QApplication::focusWidget();
    // Cell editors and the decision boxes are children of the table's viewport. The test is needed
    // beside `modifiees`, because the text in an open cell editor is not in the item until it is
    // committed, and so does not count as a change yet.
    const bool en_saisie = clavier && clavier->parentWidget() == tableau->viewport();
    if (_en_cours || est_finie() || en_saisie || !modifiees().empty()) return;
    // Lines read and not laid out yet (the page opening): read again before they are laid out,
    // once.
    if (_a_poser) {
        _relire_a_l_ouverture = true;
        return;
    }
    _remplir_les_choix(classe(), periode());
    // The same cards as those shown, in the same state: the table keeps its lines (the screen
    // under the page reads its rows again at its first load, at F5, after a synchronisation).
    auto [lignes, fermee] = _lire();
    // The row count is compared too, so that a table that does not match `bulletins` is laid out
    // even when the cards are equal. On a match the state line is still rewritten, since its
    // wording for an empty page depends on the class chooser just refilled.
    if (fermee == verrouillee && lignes == bulletins && static_cast<int>(bulletins.size()) == tableau->rowCount()) {
        _dire_l_etat();
        return;
    }
    _poser(std::move(lignes), fermee);
}

QString PageConseil::classe() const {
    return choix_classe->count() ? choix_classe->currentData().toString() : QString();
}

QString PageConseil::periode() const {
    return choix_periode->count() ? choix_periode->currentData().toString() : QString();
}

QString PageConseil::_ecole() const { return ecran && ecran->client ? ecran->client->ecole : QString(); }

QStringList PageConseil::_annees() const {
    return ecran && ecran->client ? annees::ids(*ecran->client).value_or(QStringList()) : QStringList();
}

namespace {

// The keys of the report cards the choosers are made of, in the order `Miroir::grouper` reads them.
constexpr int PAR_CLASSE = 0;
constexpr int PAR_ECOLE = 1;
constexpr int PAR_PERIODE = 2;
const QStringList& CLES_DES_CHOIX() {
    // A key's place here is its PAR_ constant, which indexes `textes` and `trouves` in each group:
    // swapping two keys without the constants would list terms as classes.
    static const QStringList c{QStringLiteral("classe"), QStringLiteral("ecole"), QStringLiteral("periode")};
    return c;
}

// Whether the cards of a combination are those a filter on key `k` by the text `texte` keeps.
bool garde(const miroir::Groupe& g, int k, const QString& texte) {
    return g.trouves[static_cast<size_t>(k)] && g.textes[static_cast<size_t>(k)] == texte;
}

// The distinct values of key `k` among the combinations that `filtre` keeps, in the order of
// their texts, none empty.
template <class Filtre>
QStringList valeurs_de(const std::vector<miroir::Groupe>& groupes, int k, const Filtre& filtre) {
    QStringList r;
    for (const miroir::Groupe& g : groupes) {
        const QString& v = g.textes[static_cast<size_t>(k)];
        if (!v.isEmpty() && g.n > 0 && filtre(g)) r << v;
    }
    // `unique` only drops equal neighbours, so the sort must come first. This order is by
    // identifier; `poser_les_choix` sorts again by name for display.
    std::sort(r.begin(), r.end());
    r.erase(std::unique(r.begin(), r.end()), r.end());
    return r;
}

// The name of a class or term: its own row's, else one card's that names it, else its identifier.
QString nom_lu(miroir::Miroir& m, const QString& ressource, const QString& identifiant, const QString& cle,
               const char* cle_nom, const QString& ecole, const QStringList& annees_) {
    if (const std::optional<Json> ligne = m.lire(ressource, identifiant))
        if (const QString nom = valeurs::texte_ou_vide(*ligne, "nom"); !nom.isEmpty()) return nom;
    // One card is enough, as only its name field is read; this serves when the class or term has
    // no row of its own in the mirror, or a row without a name.
    const std::vector<Json> une =
        m.lister(QStringLiteral("bulletins"), ecole,
                 Json{{json::utf8(cle), miroir::meme_texte(json::utf8(identifiant))}}, {}, 1, annees_);
    const QString nom = une.empty() ? QString() : valeurs::texte_ou_vide(une.front(), cle_nom);
    return nom.isEmpty() ? identifiant : nom;
}

// Pairs each identifier with its name, at the cost of one or two mirror reads apiece, so it is
// called from within `lecture::a_cote`.
std::vector<std::pair<QString, QString>> nommes(miroir::Miroir& m, const QStringList& ids, const QString& ressource,
                                                const QString& cle, const char* cle_nom, const QString& ecole,
                                                const QStringList& annees_) {
    std::vector<std::pair<QString, QString>> r;
    r.reserve(static_cast<size_t>(ids.size()));
    for (const QString& id : ids) r.emplace_back(id, nom_lu(m, ressource, id, cle, cle_nom, ecole, annees_));
    return r;
}

// Lays the values and their names in `liste`, in the order of their names.
void poser_les_choix(QComboBox* liste, std::vector<std::pair<QString, QString>> choix) {
    std::stable_sort(choix.begin(), choix.end(),
                     [](const auto& a, const auto& b) { return texte::plat(a.second) < texte::plat(b.second); });
    // Clearing the box and adding to it both change its current index, so callers block its
    // signals around this call; otherwise each refill would run the page's own slots.
    liste->clear();
    for (const auto& [id, nom] : choix) liste->addItem(nom, id);
}

}  // namespace

// The mirror's groupings and reads run on its reading thread: the window paints meanwhile. The
// classes, schools and terms of every card come in one reading of the cards, grouped by the
// mirror itself (no card read whole), with the classes' names.
void PageConseil::_lire_les_choix() {
    _groupes.clear();
    _classes.clear();
    if (!miroir) return;
    // The school and years are taken before the read, so that the function run on the mirror's
    // thread uses only these locals and the mirror, not the client or the widgets.
    const QString ecole = _ecole();
    const QStringList annees_ = _annees();
    std::tie(_groupes, _classes) = lecture::a_cote(*miroir, [&](miroir::Miroir& m) {
        std::vector<miroir::Groupe> groupes =
            m.grouper(QStringLiteral("bulletins"), CLES_DES_CHOIX(), ecole, Json(), annees_);
        const QStringList ids = valeurs_de(groupes, PAR_CLASSE, [](const miroir::Groupe&) { return true; });
        return std::pair(std::move(groupes), nommes(m, ids, QStringLiteral("classes"), QStringLiteral("classe"),
                                                    "classe_nom", ecole, annees_));
    });
}

void PageConseil::_remplir_les_choix(const QString& classe_, const QString& periode_) {
    // The classes that hold report cards, each named once.
    _lire_les_choix();
    // The former state is kept and put back, so a caller that had already blocked the signals
    // finds them still blocked.
    const bool bloque = choix_classe->blockSignals(true);
    poser_les_choix(choix_classe, _classes);
    // With no class asked for, the first one stays current, as Qt selects the first item added to
    // an empty box. A class asked for that holds no card any more also falls back to the first.
    if (!classe_.isEmpty()) {
        const int i = choix_classe->findData(classe_);
        choix_classe->setCurrentIndex(i >= 0 ? i : (choix_classe->count() ? 0 : -1));
    }
    choix_classe->blockSignals(bloque);
    _remplir_les_periodes(periode_);
}

void PageConseil::_remplir_les_periodes(const QString& voulue) {
    // The terms of the chosen class's school only: over several schools each has its own terms,
    // under the same names, and a term of another school would show an empty page.
    const QString c = classe();
    const auto de_la_classe = [&](const miroir::Groupe& g) { return garde(g, PAR_CLASSE, c); };
    const QStringList ecoles = c.isEmpty() ? QStringList() : valeurs_de(_groupes, PAR_ECOLE, de_la_classe);
    const QString ecole_de_la_classe = ecoles.isEmpty() ? QString() : ecoles.front();
    // Lists the terms in which any class of that school has cards, not just this one, so a term
    // may be listed while the class has none in it. With no class or no school known, every term
    // is kept.
    const QStringList ids = valeurs_de(_groupes, PAR_PERIODE, [&](const miroir::Groupe& g) {
        return ecole_de_la_classe.isEmpty() || garde(g, PAR_ECOLE, ecole_de_la_classe);
    });
    std::vector<std::pair<QString, QString>> periodes;
    if (miroir && !ids.isEmpty()) {
        const QString ecole = _ecole();
        const QStringList annees_ = _annees();
        periodes = lecture::a_cote(*miroir, [&](miroir::Miroir& m) {
            return nommes(m, ids, QStringLiteral("periodes"), QStringLiteral("periode"), "periode_nom", ecole, annees_);
        });
    }
    const bool bloque = choix_periode->blockSignals(true);
    poser_les_choix(choix_periode, std::move(periodes));
    // The term is sought by identifier, then by name. Going from « Trimestre 2 » in one school to
    // a class of another, the identifier is not found but the name is, so the page stays on the
    // second term. `_nom_de_periode` carries that name from one filling to the next.
    int rang = voulue.isEmpty() ? -1 : choix_periode->findData(voulue);
    if (rang < 0 && !_nom_de_periode.isEmpty()) rang = choix_periode->findText(_nom_de_periode);
    // Else the first term that holds cards of the class, so that the page opens on its pupils.
    if (rang < 0 && !c.isEmpty()) {
        const QStringList siennes = valeurs_de(_groupes, PAR_PERIODE, de_la_classe);
        for (int i = 0; rang < 0 && i < choix_periode->count(); ++i)
            if (siennes.contains(choix_periode->itemData(i).toString())) rang = i;
    }
    choix_periode->setCurrentIndex(rang >= 0 ? rang : (choix_periode->count() ? 0 : -1));
    choix_periode->blockSignals(bloque);
    // Noted here as well as in `_sur_choix`, which does not run while the signals are blocked.
    _nom_de_periode = choix_periode->currentText();
}

void PageConseil::_sur_choix(int) {
    // The chooser already shows the new term, but the table and `bulletins` still hold the old
    // cards, and the save takes the ids from those. It must come before the redraw, which would
    // wipe the typed words.
    if (!modifiees().empty()) enregistrer();
    _nom_de_periode = choix_periode->currentText();
    dessiner();
}

void PageConseil::_sur_classe() {
    if (!modifiees().empty()) enregistrer();
    // The cards as they are now: one grouping per gesture.
    _lire_les_choix();
    // The new list is asked for the term still selected. The refill blocks the chooser's signals,
    // so the redraw below has to be called by hand.
    _remplir_les_periodes(periode());
    dessiner();
}

// Returns the cards in council order and whether the term is locked, changing nothing on the page,
// so callers can compare the result with what is shown before laying it out.
std::pair<std::vector<Json>, bool> PageConseil::_lire() const {
    const QString c = classe(), p = periode();
    if (!miroir) return {{}, false};
    // Only the chosen class's cards of the term are read whole, with the term, and put in the
    // council's order, beside the window.
    const QString ecole = _ecole();
    const QStringList annees_ = _annees();
    return lecture::a_cote(*miroir, [&](miroir::Miroir& m) {
        std::pair<std::vector<Json>, bool> r{{}, false};
        if (!c.isEmpty() && !p.isEmpty()) {
            std::vector<Json> choisis = m.lister(
                QStringLiteral("bulletins"), ecole,
                Json{{"classe", miroir::meme_texte(json::utf8(c))}, {"periode", miroir::meme_texte(json::utf8(p))}}, {},
                std::nullopt, annees_);
            const QList<Json> lignes = lignes_du_conseil(
                QList<Json>(std::make_move_iterator(choisis.begin()), std::make_move_iterator(choisis.end())));
            r.first.assign(lignes.begin(), lignes.end());
        }
        // The lock is looked up even when no card was found. A term whose row is not in the mirror
        // counts as not locked.
        if (!p.isEmpty())
            if (const std::optional<Json> periode_ = m.lire(QStringLiteral("periodes"), p))
                r.second = !valeurs::vide(valeurs::champ(*periode_, "verrouillee"));
        return r;
    });
}

void PageConseil::dessiner() {
    auto [lignes, fermee] = _lire();
    _poser(std::move(lignes), fermee);
}

// Replaces the whole table with `lignes`, and anything typed in it with the stored texts; callers
// save, hold back or set aside the typed words first.
void PageConseil::_poser(std::vector<Json> lignes, bool fermee) {
    ++dessins;
    bulletins = std::move(lignes);
    verrouillee = fermee;
    const bool ecrit = peut_ecrire && !verrouillee;

    // Up while the cells are filled: a signal handled midway would compare `bulletins` with rows
    // not yet written, and count those as modified.
    _en_cours = true;
    tableau->setRowCount(static_cast<int>(bulletins.size()));
    int largeur_decision = 0;
    for (int i = 0; i < static_cast<int>(bulletins.size()); ++i) {
        const Json& b = bulletins[static_cast<size_t>(i)];
        const QString rang = valeurs::texte_ou_vide(b, "rang");
        tableau::poser_cellule(tableau, i, RANG,
                               tableau::Cellule{.texte = rang.isEmpty() ? QStringLiteral("—") : rang, .nombre = true});
        tableau::poser_cellule(
            tableau, i, ELEVE,
            tableau::Cellule{.texte = valeurs::texte_de(b, "eleve_nom"), .fort = true, .fixe = true});
        // A null average leaves the cell blank, while an average of 0 is a real mark and is
        // written « 0,00 ».
        const Json& moyenne = valeurs::champ(b, "moyenne");
        tableau::poser_cellule(tableau, i, MOYENNE,
                               moyenne.is_null() ? tableau::Cellule{}
                                                 : tableau::Cellule{.texte = moyenne_ecrite(moyenne), .nombre = true});
        const QString propose = valeurs::texte_ou_vide(b, "decision");
        tableau::poser_cellule(
            tableau, i, PROPOSITION,
            tableau::Cellule{.texte = propose.isEmpty() ? QStringLiteral("—") : propose, .fixe = true});
        const QString appreciation_proposee = valeurs::texte_ou_vide(b, "appreciation");
        if (!appreciation_proposee.isEmpty())
            tableau->item(i, PROPOSITION)
                ->setToolTip(QStringLiteral("Appréciation proposée : ") + appreciation_proposee);
        auto* appreciation = new QTableWidgetItem(valeurs::texte_ou_vide(b, "appreciation_conseil"));
        appreciation->setToolTip(
            appreciation_proposee.isEmpty() ? QString() : QStringLiteral("Proposée : ") + appreciation_proposee);
        Qt::ItemFlags drapeaux = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        appreciation->setFlags(ecrit ? drapeaux | Qt::ItemIsEditable : drapeaux);
        tableau->setItem(i, APPRECIATION, appreciation);
        // Items can be edited by default in Qt, so the computed columns have their flags set again
        // without that right, even when the council may write.
        for (int col : {RANG, ELEVE, MOYENNE, PROPOSITION}) {
            if (QTableWidgetItem* it = tableau->item(i, col)) it->setFlags(drapeaux);
        }
        tableau->setCellWidget(i, DECISION, _liste_des_decisions(b, ecrit));
        // Measured once, on the first row, and reused for the others: the width depends on the
        // font and a fixed sample text, not on the card.
        if (i == 0)
            largeur_decision = QFontMetrics(tableau->font()).horizontalAdvance(MESURE_DECISION) + RETRAIT_DECISION;
        tableau::poser_cellule(tableau, i, DECISION, tableau::Cellule{.largeur = largeur_decision});
        // The item under the box is neither selectable nor editable, so that a key press does not
        // open a text editor beneath the decision box.
        if (QTableWidgetItem* it = tableau->item(i, DECISION)) it->setFlags(Qt::ItemIsEnabled);
    }
    if (!bulletins.empty()) {
        tableau::aligner_entete(tableau,
                                {tableau::Cellule{.nombre = true}, tableau::Cellule{}, tableau::Cellule{.nombre = true},
                                 tableau::Cellule{}, tableau::Cellule{}, tableau::Cellule{}});
    }
    tableau->setEditTriggers(ecrit ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                         QAbstractItemView::AnyKeyPressed
                                   : QAbstractItemView::NoEditTriggers);
    _en_cours = false;
    bouton_enregistrer->setVisible(ecrit);
    bouton_enregistrer->setEnabled(ecrit && !bulletins.empty());
    _dire_l_etat();
}

// Offers the usual decisions, then the card's proposed and council decisions when they are not
// among them. With « Admis » proposed and « Admis sous réserve » decided, the list has seven
// entries.
QComboBox* PageConseil::_liste_des_decisions(const Json& bulletin, bool ecrit) {
    // Made in the table's viewport, where the cell holds it: styled once, not again when placed.
    auto* liste = new QComboBox(tableau->viewport());
    liste->setEditable(true);
    liste->setInsertPolicy(QComboBox::NoInsert);
    QStringList elements = DECISIONS_USUELLES();
    for (const char* cle : {"decision", "decision_conseil"}) {
        const QString t = valeurs::texte_ou_vide(bulletin, cle);
        if (!t.isEmpty() && !elements.contains(t)) elements << t;
    }
    liste->addItems(elements);
    // Adding the entries has made the first one current; this clears it, so no usual decision
    // stands selected on a card the council has not decided.
    liste->setCurrentIndex(-1);
    liste->setEditText(valeurs::texte_ou_vide(bulletin, "decision_conseil"));
    // The proposal shows only as placeholder text: `currentText` stays empty, so it is never taken
    // for the council's decision or saved as such.
    liste->lineEdit()->setPlaceholderText(valeurs::texte_ou_vide(bulletin, "decision"));
    // Connected after the text is set, so the stored decision does not count as an edit. The line
    // edit's signal covers both typing and picking from the list.
    connect(liste->lineEdit(), &QLineEdit::textChanged, this, [this] { _sur_modification(); });
    liste->setEnabled(ecrit);
    return liste;
}

void PageConseil::_sur_modification() {
    if (_en_cours) return;
    _dire_l_etat();
}

// A locked term is told first, then missing rights, and only then the count of changes, which
// matters just where the page can be written. With 25 cards and 2 changed, it reads « 25 élèves ·
// 2 lignes modifiées, à enregistrer ».
void PageConseil::_dire_l_etat() {
    if (bulletins.empty()) {
        etat->setText(choix_classe->count() > 0
                          ? QStringLiteral("Aucun bulletin arrêté pour cette classe et cette période sur ce poste. "
                                           "« Arrêter les bulletins » les calcule.")
                          : QStringLiteral("Aucun bulletin arrêté sur ce poste : « Arrêter les bulletins » d'abord."));
        return;
    }
    const long long n = static_cast<long long>(bulletins.size());
    QString texte = QString::number(n) + QLatin1Char(' ') + pluriel(n, QStringLiteral("élève"));
    if (verrouillee) {
        texte += QStringLiteral(" · période verrouillée : les bulletins sont partis dans les familles et ne se "
                                "modifient plus. La direction déverrouille la période pour reprendre une erreur.");
    } else if (!peut_ecrire) {
        texte += QStringLiteral(" · lecture seule : le conseil s'écrit par la direction.");
    } else if (const long long m = static_cast<long long>(modifiees().size()); m >= 1) {
        texte += QStringLiteral(" · ") + QString::number(m) + QLatin1Char(' ') + pluriel(m, QStringLiteral("ligne")) +
                 QLatin1Char(' ') + pluriel(m, QStringLiteral("modifiée")) + QStringLiteral(", à enregistrer");
    } else {
        texte += QStringLiteral(" · rien de modifié");
    }
    etat->setText(texte);
}

// Reads a row's two typed texts, empty where the cell or box is missing. In this class
// `valeurs(…)` is this method and `valeurs::` the namespace; C++ ignores functions when it looks
// up a name before `::`.
std::pair<QString, QString> PageConseil::valeurs(int rang) const {
    const QTableWidgetItem* a = tableau->item(rang, APPRECIATION);
    const auto* d = qobject_cast<QComboBox*>(tableau->cellWidget(rang, DECISION));
    return {a ? a->text() : QString(), d ? d->currentText() : QString()};
}

// Pairs each changed card, as it was read, with the body to send. As it compares afresh each time,
// a text typed back to its stored value stops counting as modified.
std::vector<std::pair<Json, Json>> PageConseil::modifiees() const {
    std::vector<std::pair<Json, Json>> r;
    for (int i = 0; i < static_cast<int>(bulletins.size()); ++i) {
        const auto [a, d] = valeurs(i);
        Json c = changements(bulletins[static_cast<size_t>(i)], a, d);
        if (!c.empty()) r.emplace_back(bulletins[static_cast<size_t>(i)], std::move(c));
    }
    return r;
}

// Sends each changed line on its own, so one refusal does not stop the others, then redraws and
// reports the lot in a single sentence.
void PageConseil::enregistrer() {
    if (!peut_ecrire || verrouillee || !ecran) return;
    const std::vector<std::pair<Json, Json>> lot = modifiees();
    if (lot.empty()) {
        dire(QStringLiteral("Rien de modifié."), QStringLiteral("info"));
        return;
    }
    // What was typed on each line, to put back on the lines refused for another reason than an
    // edit conflict: the redraw below shows the mirror, and the council's words must not be lost.
    std::vector<std::pair<QString, std::pair<QString, QString>>> a_remettre;
    std::map<QString, std::pair<QString, QString>> saisies;
    for (int i = 0; i < static_cast<int>(bulletins.size()); ++i)
        saisies[valeurs::texte_ou_vide(bulletins[static_cast<size_t>(i)], "id")] = valeurs(i);

    QStringList refus;
    // The flag belongs to the screen and may be left over from other writes, so it is lowered
    // before the lot and again once read. Raised at any point during the lot, it makes the whole
    // lot be reported as kept on this machine.
    ecran->lot_hors_ligne = false;
    occupation::occupe(this, QStringLiteral("Enregistrement du conseil…"), false, [&] {
        for (const auto& [bulletin, corps_] : lot) {
            const QString id = valeurs::texte_ou_vide(bulletin, "id");
            // An empty reason means the line was accepted; anything else is the refusal shown to
            // the person.
            const QString raison = ecran->modifier_la_ligne(id, corps_, retenues(bulletin, corps_));
            if (raison.isEmpty()) continue;
            const QString nom = valeurs::texte_ou_vide(bulletin, "eleve_nom");
            refus << (nom.isEmpty() ? QStringLiteral("—") : nom) + QStringLiteral(" : ") + raison;
            // After a conflict the line must show the other person's version, so the typed words
            // are not put back.
            if (raison != CONFLIT) a_remettre.emplace_back(id, saisies[id]);
        }
    });
    const bool en_file = ecran->lot_hors_ligne;
    ecran->lot_hors_ligne = false;
    // Of 5 lines with 1 refused, p is 4: « 4 bulletins enregistrés · 1 refusé par l'établissement
    // : … ». At most three reasons are quoted, though the count covers them all.
    const long long p = static_cast<long long>(lot.size()) - refus.size();
    QString phrase = QString::number(p) + QLatin1Char(' ') + pluriel(p, QStringLiteral("bulletin")) + QLatin1Char(' ');
    if (en_file)
        phrase += pluriel(p, QStringLiteral("gardé")) + QStringLiteral(" sur ce poste, ") +
                  pluriel(p, QStringLiteral("envoyé")) + QStringLiteral(" au retour du réseau");
    else
        phrase += pluriel(p, QStringLiteral("enregistré"));
    if (!refus.isEmpty()) {
        const long long r = refus.size();
        phrase += QStringLiteral(" · ") + QString::number(r) + QLatin1Char(' ') + pluriel(r, QStringLiteral("refusé")) +
                  QStringLiteral(" par l'établissement : ") + refus.mid(0, 3).join(QStringLiteral(" ; "));
    }
    Q_EMIT ecran->reseau(!en_file, en_file ? QStringLiteral("gardé sur ce poste") : QString());
    // The order matters. The redraw makes the accepted lines match the mirror, then the refused
    // words go back on top. The reload comes last: when it reaches `_suivre`, those words count as
    // modified and keep the page from being redrawn over them.
    dessiner();
    _remettre(a_remettre);
    ecran->recharger();
    if (!phrase.endsWith(QLatin1Char('.'))) phrase += QLatin1Char('.');
    // A refusal outweighs a queued lot, which outweighs success, since it is the one that calls
    // for action.
    dire(phrase, !refus.isEmpty() ? QStringLiteral("erreur")
                 : en_file        ? QStringLiteral("alerte")
                                  : QStringLiteral("ok"));
}

// Puts typed words back after a redraw. Lines are found by card id, not by row, because the redraw
// may have changed their order; an id no longer shown is passed over.
void PageConseil::_remettre(const std::vector<std::pair<QString, std::pair<QString, QString>>>& saisies) {
    if (saisies.empty()) return;
    _en_cours = true;
    for (const auto& [id, texte] : saisies) {
        for (int i = 0; i < static_cast<int>(bulletins.size()); ++i) {
            if (valeurs::texte_ou_vide(bulletins[static_cast<size_t>(i)], "id") != id) continue;
            if (QTableWidgetItem* a = tableau->item(i, APPRECIATION)) a->setText(texte.first);
            if (auto* d = qobject_cast<QComboBox*>(tableau->cellWidget(i, DECISION))) d->setEditText(texte.second);
        }
    }
    // Lowered once all the texts are in, so the state line is worked out a single time, over the
    // finished table.
    _en_cours = false;
    _dire_l_etat();
}

// The sentence that tells what would be lost, empty when nothing is modified or the page is
// finished.
QString PageConseil::travail_non_envoye() const {
    const size_t n = modifiees().size();
    if (n == 0 || est_finie()) return {};
    return QStringLiteral("« ") + TITRE + QStringLiteral(" » : ") +
           (n == 1 ? QStringLiteral("une ligne modifiée n'est pas enregistrée.")
                   : QString::number(n) + QStringLiteral(" lignes modifiées ne sont pas enregistrées."));
}

void PageConseil::fermer() {
    fermer_sans_perdre(!modifiees().empty(), TITRE,
                       QStringLiteral("Des lignes modifiées ne sont pas enregistrées : fermer quand même ?"));
}

// Registers how the council page is opened from a screen. A starting row gives its class and term;
// without one both are empty, and the constructor settles on the first class and on a term that
// holds its cards.
void inscrire() {
    pages_ouvertes::inscrire(pages_ouvertes::CONSEIL, [](const pages_ouvertes::Depart& depart) -> modale::Page* {
        const bool rangee = depart.ligne.is_object();
        const QString classe = rangee ? valeurs::texte_ou_vide(depart.ligne, "classe") : QString();
        const QString periode = rangee ? valeurs::texte_ou_vide(depart.ligne, "periode") : QString();
        // The last argument makes the constructor read without laying out, so `ouvrir` must follow
        // for the table to be filled.
        auto* page = new PageConseil(&depart.ecran, classe, periode, true);
        page->ouvrir();
        return page;
    });
}

}  // namespace conseil
