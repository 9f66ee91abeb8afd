/*
 * Builds a form from a resource's list of fields, fills it from a row or from defaults, and turns
 * what was typed into the JSON body to send. The constructor makes one widget a field and records
 * it in `saisies` with its `Sorte`; `poser_valeur` and `_lire_valeur` both switch on that sort,
 * one writing the widget and the other reading it. `valider` collects the body, checks it and
 * emits `enregistre`, leaving the save button disabled. Whoever receives the signal answers with
 * `refuser`, which shows the complaints and enables the button again, or with `fermer`. An empty
 * `courant` means that the form creates a row.
 */
#include "ui/ressource/formulaire.h"

#include "api/client.h"
#include "api/enseignant.h"
#include "regles/tableur/tableur_telephones.h"
#include "socle/valeurs.h"
#include "stockage/cache.h"
#include "stockage/miroir.h"
#include "ui/kit/ecran.h"
#include "ui/kit/fuseau_ecole.h"
#include "ui/kit/gestes_champs.h"
#include "ui/kit/nombre.h"
#include "ui/kit/photo.h"
#include "ui/kit/selecteur.h"
#include "ui/ressource/ecole_de_la_ligne.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace formulaire {

using ressources::Champ;
using ressources::Ressource;

// Whole phrases by resource name, since the first word agrees in gender with the noun: « Aucune
// classe » but « Aucun élève ».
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

// ---- Sorts of widgets ---------------------------------------------------------------------------

namespace {

// The cast also succeeds for a subclass, so the order of CLASSES decides: a ChampNombre is a
// QLineEdit too, and would be read as plain text if QLineEdit were tried first.
template <class T> bool est(const QWidget* widget) { return qobject_cast<const T*>(widget) != nullptr; }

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

// The form of dates in the JSON body; the date fields show dd/MM/yyyy on screen.
const QString FORMAT_DATE = QStringLiteral("yyyy-MM-dd");
const QString FORMAT_HEURE = QStringLiteral("HH:mm");

// A null row means a creation. An existing row is titled by its own label field, or « Modifier »
// when that label is empty.
QString titre_pour(const Ressource& ressource, const Json& ligne) {
    if (!ligne.is_null()) {
        const QString t = _texte(valeurs::champ(ligne, json::utf8(ressource.libelle_ligne)));
        return t.isEmpty() ? QStringLiteral("Modifier") : t;
    }
    return ressource.titre_nouveau();
}

QString sous_titre_pour(const Ressource& ressource, const Json& ligne) {
    return ligne.is_null() ? ressource.description : ressource.titre;
}

// Gives a year only when the parent is a business screen that has a client; under another parent
// the form has no viewed year.
std::optional<annees::AnneeRegardee> annee_du_parent(QWidget* parent) {
    if (auto* ecran_ = qobject_cast<ecran::EcranMetier*>(parent); ecran_ && ecran_->client)
        return annees::regardee(*ecran_->client);
    return std::nullopt;
}

// The schools the signed-in account writes for, as the sign-in's /moi/ kept them in the read cache
// of the opening screen, else (no such answer) the mirror's schools: (identifier, name) pairs.
std::vector<std::pair<QString, QString>> ecoles_ecrites(QWidget* parent, miroir::Miroir* miroir) {
    std::vector<std::pair<QString, QString>> r;
    if (auto* ecran_ = qobject_cast<ecran::EcranMetier*>(parent); ecran_ && ecran_->client && ecran_->cache) {
        if (const std::optional<cache::Entree> moi =
                ecran_->cache->lire(ecran_->client->racine(), QStringLiteral("/moi/"))) {
            // The cached answer may not have the expected shape, and reading it can then throw;
            // the form must still open.
            try {
                for (const api::enseignant::Ecole& e : api::enseignant::Compte::depuis(moi->charge).ecoles)
                    if (!e.id.isEmpty()) r.emplace_back(e.id, e.nom);
            } catch (const std::exception&) {
                // The loop may have added some schools before it threw; a partial list would keep
                // the mirror's from being used below.
                r.clear();
            }
        }
    }
    // Also reached when the account was read but names no school with an identifier.
    if (r.empty() && miroir)
        for (const Json& e : miroir->lister(QStringLiteral("ecoles"), {}, Json(), QStringLiteral("nom")))
            r.emplace_back(valeurs::texte_de(e, "id"), valeurs::texte_de(e, "nom"));
    return r;
}

// The school of the first row the form's references name that has one (a payment's enrolment,
// say): a row of another school's is not written for this one.
QString ecole_des_lignes_nommees(const Ressource& ressource, miroir::Miroir* miroir, const Json& corps) {
    if (!miroir) return {};
    for (const Champ& champ : ressource.champs) {
        // The value is used as an identifier to read the mirror, so references keyed by another
        // column are passed over.
        if (champ.type != QLatin1String("ref") || champ.ref_cle != QLatin1String("id")) continue;
        const Json& valeur = valeurs::champ(corps, json::utf8(champ.cle));
        if (valeurs::vide(valeur)) continue;
        const std::optional<Json> fiche = miroir->lire(champ.ref, valeurs::texte(valeur));
        if (!fiche) continue;
        const QString ecole = ressource::ecole_de_la_ligne(*miroir, *fiche);
        if (!ecole.isEmpty()) return ecole;
    }
    return {};
}

// The school a new row's form writes for: the one named by the opener, else the account's only one.
QString ecole_de_la_creation(const Ressource& ressource, const QString& ecole, const Json& ligne,
                             const std::vector<std::pair<QString, QString>>& ecoles) {
    // The school stays as given, possibly empty, for a resource not kept by school, for an
    // existing row, and when the account has no school or several; in that last case the
    // constructor may ask for it.
    if (!ecole.isEmpty() || !ressource.par_ecole || !ligne.is_null() || ecoles.size() != 1) return ecole;
    return ecoles.front().first;
}

// The empty values of the required-field check: none, "", false, the empty list. A whole
// number 0 is a value.
bool manque(const Json& valeur) {
    // A required checkbox must therefore be ticked, and a required multiple choice needs at least
    // one entry.
    return valeur.is_null() || (valeur.is_string() && valeur.get_ref<const std::string&>().empty()) ||
           (valeur.is_boolean() && !valeur.get<bool>()) || (valeur.is_array() && valeur.empty());
}

// Null rather than "" in the body, for lists, single-line fields, photos and the school.
Json texte_ou_rien(const QString& texte) { return texte.isEmpty() ? Json() : json::depuis(texte); }

}  // namespace

// The first match in CLASSES wins; a null widget, or one of no listed class, gives
// `Sorte::aucune`, which is neither written nor read.
Sorte sorte_de(const QWidget* widget) {
    if (widget)
        for (const auto& [essai, sorte] : CLASSES)
            if (essai(widget)) return sorte;
    return Sorte::aucune;
}

// ---- The form -----------------------------------------------------------------------------------

FormulaireRessource::FormulaireRessource(const Ressource& ressource_, miroir::Miroir* miroir_, const QString& ecole_,
                                         const Json& ligne_, QWidget* parent, const Json& defauts_, int largeur_)
    : modale::Page(titre_pour(ressource_, ligne_), sous_titre_pour(ressource_, ligne_), parent, largeur_),
      ressource(ressource_),
      miroir(miroir_),
      ecoles_du_compte_(ecoles_ecrites(parent, miroir_)),
      ecole(ecole_de_la_creation(ressource_, ecole_, ligne_, ecoles_du_compte_)),
      ligne(ligne_),
      annee_regardee(annee_du_parent(parent)),
      defauts(defauts_.is_object() ? defauts_ : Json::object()) {
    if (!ligne.is_null()) courant = valeurs::texte_de(ligne, "id");

    grille = new QGridLayout();
    grille->setContentsMargins(0, 0, 0, 0);
    grille->setHorizontalSpacing(16);
    grille->setVerticalSpacing(10);

    // The school, asked only when nothing else names it and the account writes for several.
    if (ressource.par_ecole && ecole.isEmpty() && ligne.is_null() && ecoles_du_compte_.size() > 1) {
        // Exists only in this case; `corps_du_formulaire` and `manquants` test the pointer to know
        // whether the school is the form's to supply.
        choix_ecole = new selecteur::Selecteur(this, QStringLiteral("École…"));
        gestes_champs::molette_au_clavier(choix_ecole);
        choix_ecole->addItem(QStringLiteral("—"), QString());
        for (const auto& [id, nom_lu] : ecoles_du_compte_) {
            QString nom = nom_lu;
            // The name kept at sign-in comes first, then the mirror's, and last the bare
            // identifier, so that no entry is blank.
            if (nom.isEmpty() && miroir)
                if (const std::optional<Json> fiche = miroir->lire(QStringLiteral("ecoles"), id))
                    nom = valeurs::texte_de(*fiche, "nom");
            choix_ecole->addItem(nom.isEmpty() ? id : nom, id);
        }
        // A creation opened for a given row (an unpaid instalment, say) opens on that row's school:
        // the one named by the defaults, else that of a referenced row they name.
        QString voulue = valeurs::texte_de(defauts, "ecole");
        for (const Champ& champ : ressource.champs) {
            // The first school found is kept: later fields do not replace it.
            if (!voulue.isEmpty()) break;
            const Json& valeur = valeurs::champ(defauts, json::utf8(champ.cle));
            if (champ.type != QLatin1String("ref") || champ.ref_cle != QLatin1String("id") || valeurs::vide(valeur))
                continue;
            if (!miroir) break;
            if (const std::optional<Json> fiche = miroir->lire(champ.ref, valeurs::texte(valeur)))
                voulue = valeurs::texte_de(*fiche, "ecole");
        }
        // Rank 0 is « — » and -1 means that the school is not offered to this account; both leave
        // the choice on « — ». The signal is connected only afterwards, so this preselection does
        // not call `_sur_ecole` while the fields are not yet built.
        if (const int rang = voulue.isEmpty() ? -1 : choix_ecole->findData(voulue); rang > 0)
            choix_ecole->setCurrentIndex(rang);
        connect(choix_ecole, &QComboBox::currentIndexChanged, this, [this] { _sur_ecole(); });
        _blocs.emplace_back(
            _bloc(Champ{.cle = QStringLiteral("ecole"), .libelle = QStringLiteral("École"), .requis = true},
                  choix_ecole),
            true);
    }

    // A year bounding the lists, when the resource refers to yearly rows without a year field.
    const bool annuelle = std::any_of(ressource.champs.cbegin(), ressource.champs.cend(), [](const Champ& c) {
        // `ref` and `refs` fields both count: either can list rows that belong to a school year.
        return (c.type == QLatin1String("ref") || c.type == QLatin1String("refs")) && ANNUELLES.contains(c.ref);
    });
    // This selector only bounds the lists. It is in neither `ressource.champs` nor `saisies`, so
    // its `_annee` key never enters the body sent.
    if (!_annee_du_formulaire_champ() && miroir && annuelle) {
        choix_annee = new selecteur::Selecteur(this, QStringLiteral("Année…"));
        gestes_champs::molette_au_clavier(choix_annee);
        choix_annee->setObjectName(QStringLiteral("choix_annee"));
        _blocs.emplace_back(
            _bloc(Champ{.cle = QStringLiteral("_annee"), .libelle = QStringLiteral("Année scolaire des listes")},
                  choix_annee),
            false);
    }

    const bool a_longitude = std::any_of(ressource.champs.cbegin(), ressource.champs.cend(),
                                         [](const Champ& c) { return c.cle == QLatin1String("longitude"); });
    for (const Champ& champ : ressource.champs) {
        // The map needs both coordinates. It goes just before the latitude field, across the full
        // width, and `!carte` keeps it to one map.
        if (champ.cle == QLatin1String("latitude") && a_longitude && !carte) {
            // Given the mirror's folder when there is a mirror, and no folder otherwise.
            carte = new ChampPosition(miroir ? std::optional<QString>(miroir->dossier()) : std::nullopt);
            _blocs.emplace_back(carte, true);
        }
        QWidget* w = _widget_pour(champ);
        // The sort is worked out once from the real widget; the static casts of `poser_valeur`,
        // `_lire_valeur` and `activer` rely on it, so a widget must not be replaced without its
        // entry.
        saisies.push_back(Saisie{champ.cle, champ.type, w, sorte_de(w)});
        QWidget* bloc = _bloc(champ, w);
        // Only a number field named `mois` in a resource that also has `type_paiement` gets the
        // month spelled out beneath it.
        if (auto* nombre_ = qobject_cast<nombre::ChampNombre*>(w);
            nombre_ && champ.cle == QLatin1String("mois") && ressource.champ(u"type_paiement")) {
            mois_en_lettres = new QLabel(bloc);
            mois_en_lettres->setProperty("role", QStringLiteral("discret"));
            bloc->layout()->addWidget(mois_en_lettres);
            connect(nombre_, &QLineEdit::textChanged, this, [this] { _dire_le_mois(); });
        }
        _blocs.emplace_back(bloc, PLEINE_LARGEUR.contains(champ.type));
    }

    // Connected after the loop because `type_paiement` and `annee` may come after `mois` in the
    // field list, and `widget` finds only fields already in `saisies`.
    if (mois_en_lettres) {
        if (auto* type = qobject_cast<QComboBox*>(widget(QStringLiteral("type_paiement"))))
            connect(type, &QComboBox::currentIndexChanged, this, [this] { _dire_le_mois(); });
        if (auto* annee = qobject_cast<QLineEdit*>(widget(QStringLiteral("annee"))))
            connect(annee, &QLineEdit::textChanged, this, [this] { _dire_le_mois(); });
    }

    // 0 is no real column count: it defeats the early return of `_disposer`, which would otherwise
    // skip a layout that looks unchanged.
    _colonnes = 0;
    _disposer(2);

    // `corps` is the page's layout here; the JSON bodies of the other methods are called `corps_`.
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

    // The lists are prepared before `poser`, which selects a stored value by searching the entries
    // already there.
    _remplir_les_annees();
    _remplir_references();
    _relier_la_cascade();
    poser(ligne);
    // Linked once `poser` has put the row's values in the number fields. A field that the resource
    // lacks, or that is not a number field, is passed as nullptr.
    if (carte) {
        const auto nombre_de = [this](const char* cle) { return qobject_cast<nombre::ChampNombre*>(widget(cle)); };
        carte->relier(nombre_de("latitude"), nombre_de("longitude"), nombre_de("rayon_presence_m"));
    }

    // Runs after `poser`, which has just reset every field to its empty state. For each field the
    // opener's default wins, then the field's own, then, for a school year, the year worked out
    // for the school. A key present in `defauts` wins even when its value is null, because only
    // its presence is tested.
    if (ligne.is_null()) {
        for (const Champ& champ : ressource.champs) {
            const std::string cle = json::utf8(champ.cle);
            if (defauts.contains(cle)) {
                poser_valeur(champ, defauts[cle]);
            } else if (champ.defaut_calcule != ressources::Calcul::aucun || !champ.defaut.is_null()) {
                poser_valeur(champ, champ.valeur_initiale());
            } else if (champ.type == QLatin1String("ref") && champ.ref == QLatin1String("annees-scolaires")) {
                if (const QString annee = _annee_de_creation(ecole_du_formulaire()); !annee.isEmpty())
                    poser_valeur(champ, json::depuis(annee));
            }
        }
    }
}

// Writes the month in letters under its field: type « inscription » gives « Frais d'inscription »
// whatever the month, month 3 with year 2025 gives « mars 2025 », and 13 or an empty month clears
// the label.
void FormulaireRessource::_dire_le_mois() {
    if (!mois_en_lettres) return;
    const auto entier_de = [this](const char* cle) -> std::optional<long long> {
        auto* champ = qobject_cast<nombre::ChampNombre*>(widget(QString::fromLatin1(cle)));
        // An empty field gives no value rather than a number, so it is not taken for month 0.
        if (!champ || valeurs::vide(champ->valeur())) return std::nullopt;
        return valeurs::entier_ou(champ->valeur(), -1);
    };
    auto* type = qobject_cast<QComboBox*>(widget(QStringLiteral("type_paiement")));
    const bool frais = type && type->currentData().toString() == QLatin1String("inscription");
    const std::optional<long long> mois = entier_de("mois");
    const std::optional<long long> annee = entier_de("annee");
    QString texte;
    // Comparing an empty optional with 0 is false, so only a month really read as 0 enters here.
    if (frais || mois == 0) {
        texte = QStringLiteral("Frais d'inscription");
    } else if (mois && *mois >= 1 && *mois <= 12) {
        texte = QLocale(QLocale::French).standaloneMonthName(static_cast<int>(*mois), QLocale::LongFormat);
        if (annee && *annee > 0) texte += QLatin1Char(' ') + QString::number(*annee);
    }
    mois_en_lettres->setText(texte);
}

// The object name is looked at on each call, so an action's form must carry its name before the
// breadcrumb asks for the title.
QString FormulaireRessource::titre_court() const {
    // An action's form (« Désactiver », « Arrêter les bulletins »…) creates nothing: the
    // breadcrumb names its gesture.
    if (objectName() == QLatin1String("FormulaireAction")) return modale::Page::titre_court();
    return ligne.is_null() ? QStringLiteral("Nouveau") : QStringLiteral("Modifier");
}

// Stacks the label above the widget. The layout makes the block the widget's parent, which
// `refuser` uses to find where to put a complaint: a wrapper added between the two would send that
// complaint elsewhere.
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

// Chooses the widget from the field's type, and some details from its key. The widget has no
// parent until `_bloc` lays it out, and a type not handled here gets a single-line text field.
QWidget* FormulaireRessource::_widget_pour(const Champ& champ) {
    const QString& type = champ.type;
    if (type == QLatin1String("photo")) return new photo::ChampPhoto();
    if (type == QLatin1String("texte_long")) {
        auto* w = new QPlainTextEdit();
        w->setFixedHeight(72);
        // Tab and Shift+Tab move on through the form, as in every other field.
        w->setTabChangesFocus(true);
        return w;
    }
    if (type == QLatin1String("markdown")) return new ChampMarkdown();
    // No decimals; the second argument tells whether the key names an amount of money.
    if (type == QLatin1String("entier")) return new nombre::ChampNombre(0, nombre::est_un_montant(champ.cle));
    if (type == QLatin1String("decimal")) {
        auto* w = new nombre::ChampNombre(champ.decimales, nombre::est_un_montant(champ.cle));
        // A coordinate west of Greenwich or south of the equator is negative.
        if (champ.cle.startsWith(QLatin1String("latitude")) || champ.cle.startsWith(QLatin1String("longitude")))
            w->accepter_le_signe();
        return w;
    }
    // A birth date starts empty: today is nobody's.
    if (type == QLatin1String("date_facultative") ||
        (type == QLatin1String("date") && champ.cle.contains(QLatin1String("naissance")))) {
        auto* w = new DateFacultative();
        gestes_champs::saisir_apres_un_clic(w);
        gestes_champs::lire_la_date_tapee(w);
        gestes_champs::molette_au_clavier(w);
        return w;
    }
    if (type == QLatin1String("date")) {
        auto* w = new QDateEdit();
        w->setCalendarPopup(true);
        w->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        // A first value only: `poser_valeur` replaces it with the row's date or, failing one, with
        // today in the form's school.
        w->setDate(jour_de_l_ecole::aujourdhui());
        gestes_champs::saisir_apres_un_clic(w);
        gestes_champs::lire_la_date_tapee(w);
        gestes_champs::molette_au_clavier(w);
        return w;
    }
    if (type == QLatin1String("heure")) {
        auto* w = new QTimeEdit();
        w->setDisplayFormat(FORMAT_HEURE);
        gestes_champs::saisir_apres_un_clic(w);
        gestes_champs::molette_au_clavier(w);
        return w;
    }
    if (type == QLatin1String("bool")) return new QCheckBox();
    if (type == QLatin1String("choix")) {
        auto* w = new QComboBox();
        // An entry with empty data that reads back as null, so the required check stops a choice
        // nobody made. With a default there is no need for it, and for an optional choice the
        // first entry stands.
        if (champ.requis && champ.defaut.is_null() && champ.defaut_calcule == ressources::Calcul::aucun)
            w->addItem(QStringLiteral("— Choisir —"), QString());
        for (const auto& [valeur, libelle] : ressources::choix_proposes(champ)) w->addItem(libelle, valeur);
        gestes_champs::molette_au_clavier(w);
        return w;
    }
    if (type == QLatin1String("ref")) {
        auto* w = new selecteur::Selecteur();
        // The form's column gives the list its width: its size never measures every entry (a
        // school's thousands of pupils measured text by text on the window thread).
        w->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        w->setMinimumContentsLength(16);
        gestes_champs::molette_au_clavier(w);
        return w;
    }
    if (type == QLatin1String("refs")) {
        auto* w = new ChoixMultiples();
        // A list fixed by the field itself is filled at once; without one, the widget starts with
        // no entries.
        if (!champ.choix.isEmpty()) w->remplir(champ.choix);
        return w;
    }
    auto* w = new QLineEdit();
    if (champ.lecture_seule) w->setReadOnly(true);
    return w;
}

// Lays the blocks on the grid in order and returns the number of rows. Example with 2 columns and
// the blocks narrow, wide, narrow: the first goes to row 0, the wide one skips the free cell and
// spans row 1, the last goes to row 2, which makes 3 rows.
int FormulaireRessource::_disposer(int colonnes) {
    if (colonnes == _colonnes) return rangees_;
    _colonnes = colonnes;
    // Takes the blocks out of the grid without destroying them, so what was typed and the focus
    // chain's widgets survive the change of layout.
    for (const auto& [bloc, large] : _blocs) grille->removeWidget(bloc);
    int rang = 0;
    int colonne = 0;
    for (const auto& [bloc, large] : _blocs) {
        if (large || colonnes == 1) {
            // A started row is closed first, or the wide block would cover the narrow one already
            // in it.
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
    // Both columns are set each time: going from two to one, the second must lose its stretch or
    // it would still claim half the width.
    for (int c = 0; c < 2; ++c) grille->setColumnStretch(c, c < colonnes ? 1 : 0);
    // The last row counts even when only partly filled.
    rangees_ = rang + (colonne != 0 ? 1 : 0);
    return rangees_;
}

// Escape pressed while a field of this form has the focus stops here, so it does not reach the
// page's own handling; anywhere else the page decides.
void FormulaireRessource::keyPressEvent(QKeyEvent* evenement) {
    if (evenement->key() == Qt::Key_Escape) {
        const QWidget* focus = QApplication::focusWidget();
        if (gestes_champs::est_un_champ(focus) && isAncestorOf(focus)) {
            evenement->accept();
            return;
        }
    }
    modale::Page::keyPressEvent(evenement);
}

void FormulaireRessource::resizeEvent(QResizeEvent* evenement) {
    modale::Page::resizeEvent(evenement);
    // Nothing before the blocks are first laid out.
    if (_colonnes == 0) return;
    // Called at every resize, but the grid is rebuilt only when the width crosses the threshold,
    // since `_disposer` returns at once for an unchanged count.
    _disposer(width() < LARGEUR_DEUX_COLONNES ? 1 : 2);
}

// The pointer leads into the vector `saisies`: it must not be kept across an addition to it. A key
// without a field gives nullptr.
const Saisie* FormulaireRessource::saisie(const QString& cle) const {
    for (const Saisie& s : saisies)
        if (s.cle == cle) return &s;
    return nullptr;
}

QWidget* FormulaireRessource::widget(const QString& cle) const {
    const Saisie* s = saisie(cle);
    return s ? s->widget : nullptr;
}

// The Markdown field has its own way of being switched off; the others use the widget's enabled
// state.
void FormulaireRessource::activer(const Saisie& s, bool actif) {
    if (s.sorte == Sorte::markdown)
        static_cast<ChampMarkdown*>(s.widget)->activer(actif);
    else
        s.widget->setEnabled(actif);
}

// Shows a row, or empties the form when given null. It sets `courant` before the loop, because the
// fields allowed only at creation are locked according to it.
void FormulaireRessource::poser(const Json& ligne_) {
    ligne = ligne_;
    courant = ligne.is_object() ? valeurs::texte_de(ligne, "id") : QString();
    for (const Champ& champ : ressource.champs) {
        const Json& valeur = ligne.is_object() ? valeurs::champ(ligne, json::utf8(champ.cle)) : Json();
        poser_valeur(champ, valeur);
        // A field allowed only at creation is locked as soon as the row has an identifier; a
        // read-only field is locked in both cases.
        if (const Saisie* s = saisie(champ.cle))
            activer(*s, !(champ.lecture_seule || (champ.creation_seule && !courant.isEmpty())));
    }
    // A row that carries a non-empty `_local` has not left the workstation yet, and the form says
    // so.
    if (ligne.is_object() && !valeurs::vide(valeurs::champ(ligne, "_local"))) {
        etat->setText(QStringLiteral("Cette ligne attend le retour du réseau pour partir."));
        etat->show();
    } else {
        etat->clear();
        etat->hide();
    }
}

// Writes a value into the field's widget, the counterpart of `_lire_valeur`: a new `Sorte` needs a
// case in both. A field without an entry in `saisies` is ignored.
void FormulaireRessource::poser_valeur(const Champ& champ, const Json& valeur) {
    const Saisie* s = saisie(champ.cle);
    if (!s) return;
    QWidget* w = s->widget;
    switch (s->sorte) {
    case Sorte::photo:
        static_cast<photo::ChampPhoto*>(w)->poser_existante(valeurs::vide(valeur) ? QString() : valeurs::texte(valeur));
        break;
    case Sorte::multiples: static_cast<ChoixMultiples*>(w)->poser(valeur); break;
    case Sorte::markdown: static_cast<ChampMarkdown*>(w)->poser(valeur); break;
    case Sorte::texte_long: static_cast<QPlainTextEdit*>(w)->setPlainText(_texte(valeur)); break;
    case Sorte::nombre: static_cast<nombre::ChampNombre*>(w)->poser(valeur); break;
    case Sorte::date_facultative: static_cast<DateFacultative*>(w)->poser(_date(valeur)); break;
    case Sorte::date:
        // A QDateEdit has no empty state, so a missing date shows the school's today;
        // `DateFacultative` serves where a date may stay empty.
        static_cast<QDateEdit*>(w)->setDate(
            _date(valeur).value_or(fuseau_ecole::aujourdhui(miroir, ecole_du_formulaire())));
        break;
    case Sorte::heure: {
        // A missing time becomes 08:00. Only the first five characters are read, so « 14:30:00 »
        // gives 14:30; an unreadable text leaves the time shown as it was.
        const QString texte = valeurs::vide(valeur) ? QStringLiteral("08:00") : valeurs::texte(valeur);
        const QTime heure = QTime::fromString(valeurs::debut(texte, 5), FORMAT_HEURE);
        if (heure.isValid()) static_cast<QTimeEdit*>(w)->setTime(heure);
        break;
    }
    case Sorte::case_a_cocher: static_cast<QCheckBox*>(w)->setChecked(!valeurs::vide(valeur)); break;
    case Sorte::liste: {
        auto* liste = static_cast<QComboBox*>(w);
        // Entries are matched on their text form, so a value stored as the number 3 is looked up
        // as "3".
        const QString texte = valeur.is_null() ? QString() : valeurs::texte(valeur);
        if (champ.type == QLatin1String("ref")) {
            // A reference goes through its own method for a value the list may not hold, before
            // the selection below.
            _ajouter_la_valeur_hors_liste(champ, liste, valeur);
        } else if (!texte.isEmpty() && liste->findData(texte) < 0) {
            // A stored choice that the list no longer proposes but the field's own choices hold.
            for (const auto& [code, libelle] : champ.choix)
                if (code == texte) {
                    liste->addItem(libelle, texte);
                    break;
                }
        }
        // A null value, or one not found (-1), falls back on the first entry, which for a required
        // choice without default is « — Choisir — ».
        liste->setCurrentIndex(valeur.is_null() ? 0 : std::max(liste->findData(texte), 0));
        break;
    }
    case Sorte::ligne: static_cast<QLineEdit*>(w)->setText(_texte(valeur)); break;
    case Sorte::aucune: break;
    }
}

// Reads one widget back as JSON: a list gives an array, a checkbox a boolean, and an empty
// single-line field, date or selection gives null.
Json FormulaireRessource::_lire_valeur(const Champ& champ) const {
    const Saisie* s = saisie(champ.cle);
    if (!s) return Json();
    const QWidget* w = s->widget;
    switch (s->sorte) {
    case Sorte::photo: return texte_ou_rien(static_cast<const photo::ChampPhoto*>(w)->base64);
    case Sorte::multiples: {
        Json liste = Json::array();
        for (const QString& identifiant : static_cast<const ChoixMultiples*>(w)->valeurs())
            liste.push_back(json::utf8(identifiant));
        return liste;
    }
    case Sorte::markdown: return json::depuis(static_cast<const ChampMarkdown*>(w)->texte());
    // Emptied long texts are sent as "", unlike single-line fields, which become null; `manque`
    // treats both as missing.
    case Sorte::texte_long:
        return json::depuis(valeurs::sans_blancs(static_cast<const QPlainTextEdit*>(w)->toPlainText()));
    case Sorte::nombre: return static_cast<const nombre::ChampNombre*>(w)->valeur();
    case Sorte::date_facultative: {
        const auto jour = static_cast<const DateFacultative*>(w)->valeur();
        return jour ? json::depuis(jour->toString(FORMAT_DATE)) : Json();
    }
    case Sorte::date: return json::depuis(static_cast<const QDateEdit*>(w)->date().toString(FORMAT_DATE));
    case Sorte::heure: return json::depuis(static_cast<const QTimeEdit*>(w)->time().toString(FORMAT_HEURE));
    case Sorte::case_a_cocher: return static_cast<const QCheckBox*>(w)->isChecked();
    case Sorte::liste: {
        const QVariant donnee = static_cast<const QComboBox*>(w)->currentData();
        // With no current entry the data is invalid and counts as empty, like the entries whose
        // data is "".
        return texte_ou_rien(donnee.isValid() ? donnee.toString() : QString());
    }
    case Sorte::ligne: return texte_ou_rien(valeurs::sans_blancs(static_cast<const QLineEdit*>(w)->text()));
    case Sorte::aucune: break;
    }
    return Json();
}

// Builds the body from the fields that may be written: read-only ones are left out, and so are
// creation-only ones once the row exists, so that a modification does not send them.
Json FormulaireRessource::corps_du_formulaire() const {
    Json corps_ = Json::object();
    for (const Champ& champ : ressource.champs) {
        if (champ.lecture_seule || (champ.creation_seule && !courant.isEmpty())) continue;
        Json valeur = _lire_valeur(champ);
        if (champ.type == QLatin1String("photo")) {
            // The image goes under the field's key followed by `_base64`, and only when there is
            // one: for a field `photo`, the body has `photo_base64` or no key at all, never a
            // null.
            if (valeur.is_string() && !valeur.get_ref<const std::string&>().empty())
                corps_[json::utf8(champ.cle + QStringLiteral("_base64"))] = std::move(valeur);
            continue;
        }
        corps_[json::utf8(champ.cle)] = std::move(valeur);
    }
    if (choix_ecole) {
        // Left on « — », the school is that of the row the form names, when it names one.
        QString choisie = ecole_du_formulaire();
        // Must follow the loop above: the references are looked up in the body it has just filled.
        if (choisie.isEmpty()) choisie = ecole_des_lignes_nommees(ressource, miroir, corps_);
        // Null when neither the choice nor a referenced row gives a school; `manquants` then asks
        // for it.
        corps_["ecole"] = texte_ou_rien(choisie);
    } else if (ressource.nom == QLatin1String("encaissements")) {
        // A payment is booked in the school of the enrolment it pays, whichever school is viewed
        // (a debt left in another school of the group is received from here too).
        if (const QString sienne = ecole_des_lignes_nommees(ressource, miroir, corps_); !sienne.isEmpty())
            corps_["ecole"] = json::utf8(sienne);
    }
    return corps_;
}

// Returns the labels, not the keys, because `valider` shows them as they are. Creation-only fields
// are skipped on an existing row, as `corps_du_formulaire` leaves them out.
QStringList FormulaireRessource::manquants(const Json& corps_) const {
    QStringList libelles;
    for (const Champ& champ : ressource.champs) {
        if (!champ.requis || (champ.creation_seule && !courant.isEmpty())) continue;
        const std::string cle = json::utf8(champ.cle);
        // An absent key counts as missing, just like an empty value.
        if (!corps_.is_object() || !corps_.contains(cle) || manque(corps_[cle])) libelles.append(champ.libelle);
    }
    if (choix_ecole) {
        const Json& e = valeurs::champ(corps_, "ecole");
        // The school selector is not one of `ressource.champs`, so it is checked apart; its label
        // goes first, as its field does in the form.
        if (e.is_null() || (e.is_string() && e.get_ref<const std::string&>().empty()))
            libelles.prepend(QStringLiteral("École"));
    }
    return libelles;
}

// Checks, then sends. Missing fields stop it first, then a telephone number that is not valid; the
// body that was checked is the very one emitted, so nothing can differ between the two.
void FormulaireRessource::valider() {
    const Json corps_ = corps_du_formulaire();
    const QStringList absents = manquants(corps_);
    if (!absents.isEmpty()) {
        dire(QStringLiteral("À renseigner : ") + absents.join(QStringLiteral(", ")), QStringLiteral("alerte"));
        return;
    }
    dire(QString());
    // Complaints of the previous attempt are cleared but their labels are kept in `plaintes`,
    // ready for `refuser` to fill again.
    for (QLabel* plainte : std::as_const(plaintes)) {
        plainte->clear();
        plainte->hide();
    }
    // A family's or a colleague's number that the telephone library finds valid neither for the
    // school's country nor by its own code: said under its field, and nothing sent until it is
    // corrected or emptied (the server refuses it).
    const QString cle_famille = tableur::champ_du_telephone(ressource.nom);
    // Skipped when the resource has no such telephone field, or when there is no mirror to read
    // the school's country from.
    if (!cle_famille.isEmpty() && miroir) {
        std::optional<Json> fiche = miroir->lire(QStringLiteral("ecoles"), ecole_du_formulaire());
        // A school that the mirror does not hold leaves the country empty; the number is still
        // checked.
        const QString pays = fiche ? valeurs::texte_de(*fiche, "pays") : QString();
        // The field's label replaces the key in the message when the resource declares that field.
        QString libelle = cle_famille;
        for (const ressources::Champ& champ : ressource.champs)
            if (champ.cle == cle_famille) libelle = champ.libelle;
        const QString faux =
            tableur::numero_non_valable(libelle, valeurs::texte_de(corps_, cle_famille.toStdString()), pays);
        if (!faux.isEmpty()) {
            refuser(QStringLiteral("Le numéro n'est pas valable : corrigez-le ou videz le champ."),
                    Json{{cle_famille.toStdString(), json::utf8(faux)}});
            return;
        }
    }
    // Disabled before the signal, so a second click cannot send the row twice. The order matters:
    // a directly connected slot may call `refuser` during the emit, and disabling afterwards would
    // lock the button again.
    bouton_enregistrer->setEnabled(false);
    Q_EMIT enregistre(corps_);
}

// Lets the person correct and save again; the fields keep what was typed.
void FormulaireRessource::refuser(const QString& message) {
    bouton_enregistrer->setEnabled(true);
    dire(message, QStringLiteral("erreur"));
}

// Shows the general message, then each complaint under its field. A value may be one text or an
// array of them: {"nom": ["Trop court.", "Déjà pris."]} writes « Trop court. Déjà pris. » under
// `nom`.
void FormulaireRessource::refuser(const QString& message, const Json& champs) {
    refuser(message);
    if (!champs.is_object()) return;
    for (const auto& [cle, valeur] : champs.items()) {
        const QString k = QString::fromStdString(cle);
        QWidget* champ = widget(k);
        QWidget* bloc = champ ? champ->parentWidget() : nullptr;
        // A key that matches no field of the form is passed over; the general message still
        // stands.
        if (!bloc || !bloc->layout()) continue;
        QStringList phrases;
        if (valeur.is_array()) {
            for (const Json& e : valeur) phrases << _texte(e);
        } else {
            phrases << _texte(valeur);
        }
        // Empty texts are dropped, so that they neither show a blank label nor add stray spaces to
        // the joined sentence.
        phrases.removeAll(QString());
        if (phrases.isEmpty()) continue;
        // Made at the first complaint about the field, at the foot of its block.
        QLabel* plainte = plaintes.value(k);
        if (!plainte) {
            plainte = new QLabel(bloc);
            plainte->setProperty("role", QStringLiteral("erreur"));
            plainte->setWordWrap(true);
            bloc->layout()->addWidget(plainte);
            plaintes.insert(k, plainte);
        }
        plainte->setText(phrases.join(QLatin1Char(' ')));
        plainte->show();
    }
}

// The answer to a successful save: gives back the button that `valider` disabled, then accepts the
// page.
void FormulaireRessource::fermer() {
    bouton_enregistrer->setEnabled(true);
    accept();
}

}  // namespace formulaire
