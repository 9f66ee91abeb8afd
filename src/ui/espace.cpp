/*
 * Assembles the workspace of a signed-in person: it works out the menu entries, builds a screen
 * for each, and moves between them by a rail of groups, a panel of entries, a breadcrumb and a
 * history. A registry maps codes to factories. Choosing a group fills the panel, the panel's
 * current row sends a code, and _ouvrir shows that screen, notes the step and loads it. Pages laid
 * over the screens share the same stack and history, as steps without a code. The constructor's
 * order counts: the entries need the account, the screens need the entries, and the first group is
 * opened last.
 */
#include "ui/espace.h"

#include "ui/grand_livre.h"

#include "api/client.h"
#include "api/instance.h"
#include "attente.h"
#include "config.h"
#include "erreurs.h"
#include "identite.h"
#include "miroir.h"
#include "raccourcis.h"
#include "recherche.h"
#include "ressources.h"
#include "ui/accueil.h"
#include "ui/appel.h"
#include "ui/cahier.h"
#include "ui/classes.h"
#include "ui/emploi.h"
#include "ui/horaires.h"
#include "ui/logo.h"
#include "ui/etablissement.h"
#include "ui/modale.h"
#include "ui/notes.h"
#include "ui/occupation.h"
#include "ui/recherche.h"
#include "ui/ressource.h"
#include "ui/selecteur.h"
#include "ui/theme.h"
#include "ui/widgets.h"
#include "valeurs.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMetaMethod>
#include <QShortcut>
#include <QThread>
#include <QTimer>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QListWidgetItem>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace espace {

namespace {

// A screen not built yet: its placeholder, titled as its entry.
Fabrique a_venir(const QString& code, const QString& titre) {
    // The code and title are captured by copy, because the factory is kept in a registry and
    // called long after this function has returned.
    return [code, titre](api::client::ClientApi* client, const capacites::Capacites* capacites, cache::Cache* cache) {
        return static_cast<ecran::EcranMetier*>(new EcranAVenir(code, titre, client, capacites, cache));
    };
}

Registre avec_titres(const QList<std::pair<QString, QString>>& titres) {
    Registre r;
    for (const auto& [code, titre] : titres) r.append({code, a_venir(code, titre)});
    return r;
}

// A built screen in place of its placeholder, at the placeholder's rank.
template <class E>
void construit(Registre& r, const QString& code) {
    // A code that r does not hold changes nothing and raises nothing, so the code given must be
    // exactly one of those laid down with the titles.
    for (auto& entree : r)
        if (entree.first == code) entree.second = fabrique<E>();
}

// The workspace's own screens, in registry order.
const Registre& propres() {
    static const Registre r = [] {
        Registre r = avec_titres({
        {QStringLiteral("accueil"), QStringLiteral("Accueil")},
        {QStringLiteral("classes"), QStringLiteral("Mes classes")},
        {QStringLiteral("emploi_du_temps"), QStringLiteral("Emploi du temps")},
        {QStringLiteral("notes"), QStringLiteral("Notes")},
        {QStringLiteral("appel"), QStringLiteral("Appel")},
        {QStringLiteral("grand_livre"), QStringLiteral("Grand livre")},
        {QStringLiteral("cahier"), QStringLiteral("Cahier de textes")},
        {QStringLiteral("equipe"), QStringLiteral("Équipe pédagogique")},
        {QStringLiteral("paie"), QStringLiteral("Paie")},
        {QStringLiteral("profil"), QStringLiteral("Profil")},
        {QStringLiteral("passage_annee"), QStringLiteral("Passage d'année")},
    });
        // Done after all the titles are in place, so the order stays that of the titles whatever
        // the order of these calls. Codes without a call here keep their placeholder in this
        // table.
        construit<accueil::EcranAccueil>(r, QStringLiteral("accueil"));
        construit<horaires::EcranHoraires>(r, QStringLiteral("emploi_du_temps"));
        construit<ui::grand_livre::EcranGrandLivre>(r, QStringLiteral("grand_livre"));
        construit<notes::EcranNotes>(r, QStringLiteral("notes"));
        construit<appel::EcranAppel>(r, QStringLiteral("appel"));
        return r;
    }();
    return r;
}

// The teacher's screens built on this workstation, which take their placeholder's place.
const Registre& ecrans_de_l_enseignant() {
    static const Registre r = {
        {QStringLiteral("classes"), fabrique<ui::classes::EcranClasses>()},
        {QStringLiteral("cahier"), fabrique<ui::cahier::EcranCahier>()},
    };
    return r;
}

// The establishment screens, in their own order: those their module declares, the others as
// placeholders.
const Registre& etablissement() {
    static const Registre r = fusionner(avec_titres({
        {QStringLiteral("encaissements"), QStringLiteral("Encaissements")},
        {QStringLiteral("impayes"), QStringLiteral("Impayés")},
        {QStringLiteral("finances"), QStringLiteral("Finances")},
        {QStringLiteral("rentabilite"), QStringLiteral("Rentabilité")},
        {QStringLiteral("eleves"), QStringLiteral("Élèves")},
        {QStringLiteral("parents"), QStringLiteral("Familles")},
        {QStringLiteral("direction"), QStringLiteral("Direction")},
        {QStringLiteral("ecoles"), QStringLiteral("Écoles")},
        {QStringLiteral("enseignants"), QStringLiteral("Enseignants")},
        {QStringLiteral("absences"), QStringLiteral("Absences")},
        {QStringLiteral("configuration"), QStringLiteral("Configuration")},
        {QStringLiteral("administration"), QStringLiteral("Administration")},
        {QStringLiteral("notifications"), QStringLiteral("Notifications")},
    }), ui::etablissement::ECRANS_ETABLISSEMENT());
    return r;
}

QIcon icone_du_volet(const QString& nom) {
    const theme::Theme& t = theme::Theme::actuel();
    // The plain drawing is required: without it the result is an empty icon, and the caller sets
    // none on the row. The selected drawing is optional, and the active one is looked for only
    // when the selected one exists.
    const QPixmap normale = logo::icone(nom, t.texte_faible, 16);
    if (normale.isNull()) return {};
    QIcon icone(normale);
    const QPixmap choisie = logo::icone(nom, t.accent_doux, 16);
    if (!choisie.isNull()) {
        icone.addPixmap(choisie, QIcon::Selected);
        const QPixmap active = logo::icone(nom, t.texte, 16);
        icone.addPixmap(active.isNull() ? normale : active, QIcon::Active);
    }
    return icone;
}

}  // namespace

// ---- Registry ------------------------------------------------------------------------------

Registre fusionner(const Registre& propres_, const Registre& etablissement_) {
    // Merges by code: a code already present takes the new factory and keeps its rank, an unknown
    // one goes to the end. Merging b and c into a, b gives a, b, c, where b has the second table's
    // factory.
    Registre r = propres_;
    for (const auto& [code, fabrique_] : etablissement_) {
        bool remplace = false;
        for (auto& entree : r) {
            if (entree.first == code) {
                entree.second = fabrique_;
                remplace = true;
                break;
            }
        }
        if (!remplace) r.append({code, fabrique_});
    }
    return r;
}

const Registre& ECRANS() {
    // The later table wins for a code held by two, so the teacher's screens replace the
    // workspace's placeholders and the establishment's screens come last. Built once, at the first
    // call.
    static const Registre r = fusionner(fusionner(propres(), ecrans_de_l_enseignant()), etablissement());
    return r;
}

QStringList codes_du_registre() {
    QStringList codes;
    for (const auto& entree : ECRANS()) codes.append(entree.first);
    return codes;
}

// The pointer leads into the static registry, so it stays valid for the whole run and must not be
// deleted. An unknown code gives null.
const Fabrique* fabrique_de(const QString& code) {
    for (const auto& entree : ECRANS())
        if (entree.first == code) return &entree.second;
    return nullptr;
}

EcranAVenir::EcranAVenir(const QString& code_, const QString& titre, api::client::ClientApi* client,
                         const capacites::Capacites* capacites, cache::Cache* cache, QWidget* parent)
    : EcranMetier(titre, client, capacites, cache, parent), code(code_) {
    corps->addWidget(discret(PHRASE));
    corps->addStretch(1);
}

// Nothing to load: the constructor has already written the phrase, so any demand is ignored.
void EcranAVenir::peupler(const ecran::Demande&) {}

// ---- Gesture tables ------------------------------------------------------------------------

const TableDesGestes& BOUTONS_DES_GESTES() {
    static const TableDesGestes t = {
        {QStringLiteral("nouveau"), {QStringLiteral("bouton_nouveau")}},
        {QStringLiteral("modifier"), {QStringLiteral("bouton_modifier")}},
        {QStringLiteral("supprimer"), {QStringLiteral("bouton_supprimer")}},
        {QStringLiteral("ouvrir"),
         {QStringLiteral("bouton_fiche"), QStringLiteral("bouton_fiche_eleve"), QStringLiteral("bouton_ouvrir")}},
        {QStringLiteral("pdf"),
         {QStringLiteral("bouton_pdf"), QStringLiteral("bouton_pdf_groupe"), QStringLiteral("bouton_imprimer"),
          QStringLiteral("bouton_recu")}},
        {QStringLiteral("exporter"), {QStringLiteral("bouton_exporter")}},
        {QStringLiteral("importer"), {QStringLiteral("bouton_importer")}},
        {QStringLiteral("graphique"), {QStringLiteral("bouton_graphique")}},
    };
    return t;
}

const TableDesGestes& LIBELLES_DES_GESTES() {
    static const TableDesGestes t = {
        {QStringLiteral("exporter"), {QStringLiteral("Exporter")}},
        {QStringLiteral("importer"), {QStringLiteral("Importer")}},
        {QStringLiteral("pdf"),
         {QStringLiteral("PDF"), QStringLiteral("Imprimer"), QStringLiteral("Voir le reçu"),
          QStringLiteral("Voir la fiche PDF"), QStringLiteral("Aperçu")}},
        {QStringLiteral("graphique"), {QStringLiteral("Graphique")}},
    };
    return t;
}

const QList<std::pair<QString, QString>>& ABSENTS() {
    static const QList<std::pair<QString, QString>> t = {
        {QStringLiteral("nouveau"), QStringLiteral("Rien à créer sur cet écran")},
        {QStringLiteral("modifier"), QStringLiteral("Choisissez une ligne à modifier")},
        {QStringLiteral("supprimer"), QStringLiteral("Rien à supprimer ici")},
        {QStringLiteral("ouvrir"), QStringLiteral("Choisissez une ligne à ouvrir")},
        {QStringLiteral("pdf"), QStringLiteral("Pas de document pour cet écran")},
        {QStringLiteral("exporter"), QStringLiteral("Pas de tableau à exporter ici")},
        {QStringLiteral("importer"), QStringLiteral("Pas d'import sur cet écran")},
        {QStringLiteral("graphique"), QStringLiteral("Pas de graphique sur cet écran")},
        {QStringLiteral("chercher"), QStringLiteral("Pas de recherche sur cet écran")},
    };
    return t;
}

// ---- Volet ---------------------------------------------------------------------------------

Volet::Volet(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Volet"));
    setFixedWidth(LARGEUR_VOLET);
    titre = new QLabel(this);
    titre->setObjectName(QStringLiteral("TitreVolet"));
    titre->setTextFormat(Qt::PlainText);
    liste = new QListWidget(this);
    liste->setObjectName(QStringLiteral("ListeVolet"));
    liste->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    liste->setTextElideMode(Qt::ElideRight);
    liste->setIconSize(QSize(16, 16));
    connect(liste, &QListWidget::currentRowChanged, this, &Volet::_sur_ligne);

    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(12, 16, 12, 12);
    disposition->setSpacing(10);
    disposition->addWidget(titre);
    disposition->addWidget(liste, 1);
}

// Keeps _codes parallel to the rows of the list, with an empty code for each section heading.
// Entries A without a section and B in section X give the rows A, X, B and the codes A, empty, B.
// Any change that adds a row must add its code, or _sur_ligne would open another screen than the
// one clicked.
void Volet::remplir(const menu::Groupe& groupe, const QList<menu::Entree>& entrees) {
    titre->setText(groupe.libelle.toUpper());
    // Clearing the list moves its current row, which would be taken for a choice. The former
    // blocking state is restored at the end, so a caller that had already blocked the signals
    // stays blocked. No screen is opened by the filling itself; the caller chooses a row
    // afterwards.
    const bool bloque = liste->blockSignals(true);
    liste->clear();
    _codes.clear();
    std::optional<QString> section;
    for (const menu::Entree& entree : entrees) {
        // A heading is written whenever the section differs from that of the entry just before, so
        // the entries of one section must come side by side; otherwise its heading would appear
        // twice.
        if (!section || *section != entree.section) {
            section = entree.section;
            if (!entree.section.isEmpty()) {
                auto* ligne = new QListWidgetItem(entree.section.toUpper());
                // Without any flag the heading can be neither selected nor clicked as an entry.
                ligne->setFlags(Qt::NoItemFlags);
                ligne->setData(Qt::UserRole, QStringLiteral("section"));
                liste->addItem(ligne);
                _codes.append(QString());
            }
        }
        auto* ligne = new QListWidgetItem(entree.libelle);
        const QString icone = entree.fichier_icone();
        if (!icone.isEmpty()) {
            const QIcon dessin = icone_du_volet(icone);
            if (!dessin.isNull()) ligne->setIcon(dessin);
        }
        ligne->setToolTip(entree.description.isEmpty() ? entree.libelle
                                                       : entree.libelle + QStringLiteral(" — ") + entree.description);
        liste->addItem(ligne);
        _codes.append(entree.code);
    }
    liste->blockSignals(bloque);
}

// Selecting the row is also what opens the screen, through _sur_ligne and ouvre, unless the list's
// signals are blocked or the row is already the current one. An unknown code is ignored. The code
// must not be empty, since an empty one would match the first section heading.
void Volet::choisir(const QString& code) {
    const qsizetype rang = _codes.indexOf(code);
    if (rang < 0) return;
    liste->setCurrentRow(static_cast<int>(rang));
}

QStringList Volet::codes() const {
    QStringList codes;
    for (const QString& code : _codes)
        if (!code.isEmpty()) codes.append(code);
    return codes;
}

void Volet::_sur_ligne(int rang) {
    // The rank is -1 when no row is current, as after the list is cleared. It is checked against
    // both the codes and the rows, because the two are filled one after the other.
    if (rang < 0 || rang >= _codes.size() || rang >= liste->count()) return;
    const QString code = _codes.at(rang);
    if (!code.isEmpty()) Q_EMIT ouvre(code);
}

// ---- FilAriane -----------------------------------------------------------------------------

FilAriane::FilAriane(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("FilAriane"));
    setFixedHeight(HAUTEUR);
    _h = new QHBoxLayout(this);
    _h->setContentsMargins(12, 0, 16, 0);
    _h->setSpacing(4);
    // The layout _h must exist before this call: _fleche adds the button to it, and the order of
    // the calls is the order on screen.
    bouton_precedent = _fleche(QStringLiteral("←"), QStringLiteral("Précédent (Alt ←)"));
    connect(bouton_precedent, &QPushButton::clicked, this, &FilAriane::precedent);
    bouton_suivant = _fleche(QStringLiteral("→"), QStringLiteral("Suivant (Alt →)"));
    connect(bouton_suivant, &QPushButton::clicked, this, &FilAriane::suivant);
    _h->addSpacing(8);
    // The path has a layout of its own, so that poser can empty it without touching the two
    // arrows.
    _chemin = new QHBoxLayout;
    _chemin->setSpacing(2);
    _h->addLayout(_chemin);
    _h->addStretch(1);
}

QPushButton* FilAriane::_fleche(const QString& texte, const QString& infobulle) {
    auto* bouton = new QPushButton(texte, this);
    bouton->setObjectName(QStringLiteral("FlecheAriane"));
    bouton->setToolTip(infobulle);
    bouton->setFixedSize(30, 26);
    bouton->setCursor(Qt::PointingHandCursor);
    _h->addWidget(bouton);
    return bouton;
}

// Draws the path again from nothing. A link whose rank is negative is a plain landmark, the last
// one is the current place, and the others are buttons that send their rank. Group (-1), Notes
// (0), Fiche (1) gives a label, a button to rank 0 and a current label.
void FilAriane::poser(const QList<Maillon>& maillons, bool peut_reculer, bool peut_avancer) {
    bouton_precedent->setEnabled(peut_reculer);
    bouton_suivant->setEnabled(peut_avancer);
    while (_chemin->count() > 0) {
        // takeAt hands over the layout item but not its widget, so the two are released
        // separately. The widget is deleted later because the path may be redrawn from the click
        // of one of these very buttons, which must outlive its own signal. It is hidden at once so
        // that it does not linger over the new path.
        QLayoutItem* element = _chemin->takeAt(0);
        if (QWidget* w = element->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete element;
    }
    const qsizetype nombre = maillons.size();
    for (qsizetype n = 0; n < nombre; ++n) {
        const auto& [libelle, rang] = maillons.at(n);
        if (n > 0) {
            auto* separateur = new QLabel(QStringLiteral("›"), this);
            separateur->setObjectName(QStringLiteral("SeparateurAriane"));
            _chemin->addWidget(separateur);
        }
        const bool dernier = n == nombre - 1;
        if (rang < 0 || dernier) {
            auto* etiquette = new QLabel(libelle, this);
            etiquette->setTextFormat(Qt::PlainText);
            etiquette->setObjectName(dernier ? QStringLiteral("MaillonCourant") : QStringLiteral("MaillonRepere"));
            _chemin->addWidget(etiquette);
            continue;
        }
        auto* lien = new QPushButton(libelle, this);
        lien->setObjectName(QStringLiteral("MaillonAriane"));
        lien->setCursor(Qt::PointingHandCursor);
        // A plain copy of the rank: a structured binding cannot be captured portably, and a
        // reference to it would not survive this turn of the loop.
        const int cible = rang;
        connect(lien, &QPushButton::clicked, this, [this, cible] { Q_EMIT aller(cible); });
        _chemin->addWidget(lien);
    }
}

// Reads the path back from the widgets actually laid out, not from the list given to poser, and
// leaves out the separators, which are labels too and are recognised by their object name.
QString FilAriane::texte() const {
    QStringList morceaux;
    for (int i = 0; i < _chemin->count(); ++i) {
        QWidget* w = _chemin->itemAt(i)->widget();
        if (!w || w->objectName() == QStringLiteral("SeparateurAriane")) continue;
        if (auto* etiquette = qobject_cast<QLabel*>(w))
            morceaux.append(etiquette->text());
        else if (auto* bouton = qobject_cast<QPushButton*>(w))
            morceaux.append(bouton->text());
    }
    return morceaux.join(QStringLiteral(" › "));
}

// ---- PileDesEcrans -------------------------------------------------------------------------

PileDesEcrans::PileDesEcrans(QWidget* parent) : QStackedWidget(parent) {
    // The button is placed again at each change of page, so that it comes back above the page just
    // shown and that page's footer is adjusted.
    connect(this, &QStackedWidget::currentChanged, this, &PileDesEcrans::_placer);
}

// The button becomes a child of the stack but not one of its pages, so the stack does not size or
// switch it and _placer has to do the placing.
void PileDesEcrans::poser_flottant(QWidget* bouton) {
    bouton->setParent(this);
    // Changing the parent of a widget hides it, hence the explicit show.
    bouton->show();
    flottant = bouton;
    _placer();
}

void PileDesEcrans::resizeEvent(QResizeEvent* evenement) {
    QStackedWidget::resizeEvent(evenement);
    _placer();
}

void PileDesEcrans::_placer(int) {
    if (!flottant) return;
    // The size is settled first, since the position is counted back from the bottom right corner
    // with the button's width and height.
    flottant->adjustSize();
    flottant->move(width() - flottant->width() - MARGE, height() - flottant->height() - MARGE);
    flottant->raise();
    // A page's footer holds its buttons at the bottom right, right where the button floats: on a
    // small screen "Enregistrer" went under it. The footer of the page shown keeps that corner free.
    if (auto* page = qobject_cast<modale::Page*>(currentWidget()); page && page->boutons) {
        const QMargins m = page->boutons->contentsMargins();
        // The room kept is the margin, the button and 12 pixels: a button 48 wide asks for MARGE +
        // 60. The right margin is only ever widened, so a footer that already leaves more keeps
        // its own value, and repeated calls add nothing.
        const int droite = MARGE + flottant->width() + 12;
        if (m.right() < droite) page->boutons->setContentsMargins(m.left(), m.top(), droite, m.bottom());
    }
}

// ---- Espace: construction ------------------------------------------------------------------

namespace {

const QString PAS_DE_MIROIR_POUR_CHERCHER = QStringLiteral(
    "La recherche lit les données de l'école sur ce poste, et elles n'y sont pas encore : reconnectez-vous une fois "
    "avec le réseau pour les tirer. La palette propose en attendant les commandes du poste.");
const QString LIGNE_ABSENTE = QStringLiteral(
    "Cette ligne n'est pas dans ce que ce poste montre de l'école regardée — changez d'école, ou synchronisez.");
const QString ECRAN_FERME = QStringLiteral("Cet écran n'est pas ouvert à votre rôle sur ce poste.");
constexpr int MAX_RECENTS = 12;
// The revision the server's capacities must reach before the payroll preview is offered.
constexpr int REVISION_APERCU = 38;

QString prefixe() { return QString::fromLatin1(menu::PREFIXE_RESSOURCE); }

// The rights of the person as the menu rules read them: none without a person or without rights.
ressources::Droits droits_du_menu(const std::optional<api::enseignant::Compte>& compte) {
    if (!compte || !compte->droits) return std::nullopt;
    // Sorted, so the menu rules receive the same list whatever order the account holds the rights
    // in. An account with an empty set of rights gives an empty list, which is not the same answer
    // as no list at all.
    QStringList droits(compte->droits->cbegin(), compte->droits->cend());
    droits.sort();
    return droits;
}

// A rail tool: no icon, the text and tooltip given.
QPushButton* outil(widgets::Rail* rail, const QString& texte, const QString& infobulle) {
    QPushButton* bouton = rail->outil(QIcon(), infobulle, true);
    bouton->setText(texte);
    return bouton;
}

}  // namespace

// Creates no widget. The tests on rail, volet, pages, fil or barre in the methods below cover this
// case, and must stay for it.
Espace::Espace(QWidget* parent) : QWidget(parent) {}

// The fields of options named in the initialiser list are moved out and must not be read from
// options afterwards; chargement is not among them and is still used in the body.
Espace::Espace(api::client::ClientApi* client_, const capacites::Capacites* capacites_,
               const api::instance::Marque* marque_, cache::Cache* cache_, attente::FileDattente* file_,
               miroir::Miroir* miroir_, QWidget* parent, OptionsEspace options)
    : QWidget(parent),
      client(client_),
      _regard_retenu(std::move(options.regard)),
      _retenir(std::move(options.retenir)),
      _redemander_capacites(std::move(options.redemander_capacites)),
      capacites(capacites_),
      marque(marque_),
      cache(cache_),
      miroir(miroir_),
      file(file_),
      dossier_(std::move(options.dossier)) {
    setObjectName(QStringLiteral("Espace"));

    // The synchronisation state: a handed-over download is the running synchronisation.
    _etait_en_ligne = false;
    _dernier_rapport.reset();
    _rejeu_en_cours = options.chargement != nullptr;
    _fil_synchro = options.chargement;
    recents.clear();
    usages.clear();

    // The person; any failure leaves the workspace without one, silently.
    try {
        if (client) compte = api::enseignant::qui_suis_je(*client, cache).first;
    } catch (...) {
        compte.reset();
    }

    // School then year: the year read depends on the school settled first.
    selecteur = _fabriquer_selecteur();
    selecteur_annee = _fabriquer_selecteur_annee();
    bandeau_annee = new widgets::Bandeau(QString(), QStringLiteral("alerte"),
                                         QStringLiteral("Revenir à l'année ouverte"), this);
    bandeau_annee->setObjectName(QStringLiteral("bandeau_annee"));
    connect(bandeau_annee, &widgets::Bandeau::declenche, this, &Espace::revenir_a_l_annee_ouverte);
    _dire_l_annee();

    replie = config::charger(dossier_).colonne_repliee;
    // No width is known until the first resize, and until then the window counts as wide enough
    // for the panel.
    _largeur.reset();

    // The stack comes before the search button, which is created as its child and placed in its
    // corner.
    pages = new PileDesEcrans(this);
    bouton_flottant = _poser_le_bouton_de_recherche();

    historique.clear();
    position = -1;
    _dans_l_historique = false;

    // Emptied here because _entrees fills cachees on the side, but returns early without a mirror
    // and then leaves the list as it found it.
    cachees.clear();
    entrees = _entrees();

    // Every screen now, none loaded: each loads when first opened.
    ecrans.clear();
    // The hidden sub-pages get a screen too: no panel lists them, but other screens can open them
    // by their code.
    const QList<menu::Entree> toutes = entrees + cachees;
    for (const menu::Entree& entree : toutes) {
        // Two entries with the same code share the screen built for the first.
        if (ecrans.contains(entree.code)) continue;
        occupation::respirer();
        const Fabrique fabrique_ = _ecran_pour(entree.code);
        // One entry without a factory stops the whole construction, so every code the menu can
        // produce needs a screen in _ecran_pour.
        if (!fabrique_)
            throw Erreur(QStringLiteral("Ce poste ne sait pas dessiner l'écran « %1 ».").arg(entree.code));
        ecran::EcranMetier* e = fabrique_(client, capacites, cache);
        e->file = file;
        e->miroir = miroir;
        if (compte)
            e->droits = compte->droits;
        else
            e->droits.reset();
        brancher(e);
        pages->addWidget(e);
        ecrans.insert(entree.code, e);
    }
    // A second pass, because the full set of codes is known only once all the screens exist.
    QSet<QString> ouvrables;
    for (auto it = ecrans.cbegin(); it != ecrans.cend(); ++it) ouvrables.insert(it.key());
    for (ecran::EcranMetier* e : std::as_const(ecrans))
        if (e->veut_les_codes_ouvrables()) e->poser_codes_ouvrables(ouvrables);

    _brancher_l_apercu_de_paie();

    groupes = menu::grouper(_visibles());

    // The rail: one entry per group, then the five tools at the bottom.
    rail = new widgets::Rail(this);
    const theme::Theme& theme_ = theme::Theme::actuel();
    for (qsizetype r = 0; r < groupes.size(); ++r) {
        const menu::Groupe& g = groupes.at(r).first;
        // The ranks of the shortcuts start at 1: the first group, r = 0, asks for the key of
        // groupe:1. When no key is set, the tooltip is the label alone, without empty brackets.
        const QString touche = widgets::touche_de(QStringLiteral("groupe:") + QString::number(r + 1));
        const QString infobulle =
            touche.isEmpty() ? g.libelle : g.libelle + QStringLiteral(" (") + touche + QStringLiteral(")");
        rail->entree(g.cle, logo::icone_rail(g.fichier_icone(), theme_.texte_faible, theme_.texte), infobulle, g.bas);
    }
    connect(rail, &widgets::Rail::change, this, &Espace::_sur_groupe);
    connect(rail, &widgets::Rail::menu_demande, this, &Espace::_menu_du_rail);

    bouton_repli = outil(rail, QString(), QString());
    connect(bouton_repli, &QPushButton::clicked, this, &Espace::_basculer_repli);
    bouton_synchro =
        outil(rail, QStringLiteral("⟳"),
              QStringLiteral("Synchroniser maintenant (") + widgets::touche_de(QStringLiteral("synchroniser")) +
                  QStringLiteral(")"));
    connect(bouton_synchro, &QPushButton::clicked, this, &Espace::_synchroniser_maintenant);
    // The search glyph comes from the icon set, drawn like the entries' icons.
    const QIcon loupe = logo::icone_rail(QStringLiteral("search"), theme_.texte_faible, theme_.texte);
    // The text glyph stands in only when the drawing is missing, so the button shows one or the
    // other.
    bouton_recherche = outil(rail, loupe.isNull() ? QStringLiteral("⌕") : QString(),
                             QStringLiteral("Rechercher ou commander (") +
                                 widgets::touche_de(QStringLiteral("palette")) + QStringLiteral(")"));
    if (!loupe.isNull()) {
        bouton_recherche->setIcon(loupe);
        bouton_recherche->setIconSize(QSize(19, 19));
    }
    bouton_recherche->setAccessibleName(QStringLiteral("Rechercher"));
    // The lambda drops the boolean that clicked carries, which the two text parameters of
    // rechercher could not receive.
    connect(bouton_recherche, &QPushButton::clicked, this, [this] { rechercher(); });
    bouton_aide = outil(rail, QStringLiteral("?"),
                        QStringLiteral("Raccourcis clavier et clic droit (") +
                            widgets::touche_de(QStringLiteral("aide")) + QStringLiteral(")"));
    connect(bouton_aide, &QPushButton::clicked, this, &Espace::aide);
    // Names the mode to go to, not the present one: under a dark theme the button shows the sun
    // and asks for the light mode. It is fixed when the rail is built.
    const QString vers = theme_.est_sombre() ? QStringLiteral("clair") : QStringLiteral("sombre");
    bouton_mode = outil(rail, vers == QStringLiteral("clair") ? QStringLiteral("☀") : QStringLiteral("☾"),
                        QStringLiteral("Passer en mode ") + vers + QStringLiteral(" (") +
                            widgets::touche_de(QStringLiteral("mode")) + QStringLiteral(")"));
    connect(bouton_mode, &QPushButton::clicked, this, [this, vers] { Q_EMIT mode_demande(vers); });

    volet = new Volet(this);
    connect(volet, &Volet::ouvre, this, &Espace::_ouvrir);
    volet->liste->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(volet->liste, &QWidget::customContextMenuRequested, this, &Espace::_menu_du_volet);

    barre = new widgets::BarreEtat(identite::VERSION, this);
    _dire_l_ecole(_nom_de_l_ecole_regardee());

    auto* colonnes = new QHBoxLayout;
    colonnes->setContentsMargins(0, 0, 0, 0);
    colonnes->setSpacing(0);
    colonnes->addWidget(rail);
    colonnes->addWidget(volet);

    fil = new FilAriane(this);
    connect(fil, &FilAriane::precedent, this, &Espace::precedent);
    connect(fil, &FilAriane::suivant, this, &Espace::suivant);
    connect(fil, &FilAriane::aller, this, &Espace::aller_au_rang);
    fil->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(fil, &QWidget::customContextMenuRequested, this, &Espace::_menu_du_fil);
    auto* droite = new QVBoxLayout;
    droite->setContentsMargins(0, 0, 0, 0);
    droite->setSpacing(0);
    droite->addWidget(fil);
    droite->addWidget(bandeau_annee);
    droite->addWidget(pages, 1);
    colonnes->addLayout(droite, 1);

    _brancher_les_raccourcis();
    auto* racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    racine->setSpacing(0);
    racine->addLayout(colonnes, 1);
    racine->addWidget(barre);

    // Needs the panel and the fold button, both created above; it sets the button's text and
    // tooltip, which were left empty until now.
    _appliquer_repli();
    _verifier_la_copie();
    // The link is declared up: the first synchronisation is asked for (or noted to follow the
    // download), before the download is followed.
    _sur_reseau(true, QString());
    if (options.chargement) _suivre_le_chargement(options.chargement);
    // Comes last because it opens a screen: the group fills the panel, its first entry is chosen,
    // and that screen is shown and loaded. The rail, panel, breadcrumb and stack must all be ready
    // by then. With no group, no screen is opened.
    if (!groupes.isEmpty()) _sur_groupe(groupes.first().first.cle);
}

Espace::~Espace() = default;

// Connects one screen to the workspace. The network signal belongs to the base class and is
// connected directly; the others are looked up by name at run time, because only some screens
// declare them.
void Espace::brancher(ecran::EcranMetier* e) {
    connect(e, &ecran::EcranMetier::reseau, this, &Espace::_sur_reseau);
    // The optional signals, only those the screen's class declares, in this order.
    const QMetaObject* meta = e->metaObject();
    const QMetaObject* moi = metaObject();
    // The names must be in Qt's normalised form, without spaces or const references, as in
    // ouvrir_ressource(QString,QVariantMap). The compiler does not check them: a misspelt name is
    // not found in the meta-object and the connection is not made.
    auto relier = [&](const char* signal, const char* cible, bool est_un_signal) {
        if (!e->declare(QString::fromLatin1(signal))) return;
        const QMetaMethod source = meta->method(meta->indexOfSignal(signal));
        // indexOfSlot finds only methods declared as slots, so the targets named below must keep
        // that declaration in the class.
        const int rang = est_un_signal ? moi->indexOfSignal(cible) : moi->indexOfSlot(cible);
        connect(e, source, this, moi->method(rang));
    };
    relier("deconnexion()", "_demander_la_deconnexion()", false);
    relier("file_changee()", "_rafraichir_file()", false);
    relier("ouvrir_ressource(QString,QVariantMap)", "_ouvrir_ressource_avec(QString,QVariantMap)", false);
    relier("ouvrir_entree(QString)", "aller_a(QString)", false);
}

// Adds the preview button to the pay slips screen when that screen exists and the server's
// revision is high enough.
void Espace::_brancher_l_apercu_de_paie() {
    ecran::EcranMetier* fiches = ecrans.value(prefixe() + QStringLiteral("fiches-paie"));
    if (!fiches) return;
    if (!capacites || !capacites->au_moins_revision(REVISION_APERCU)) return;
    // The right is required only when the rights are known: an account without a list of rights
    // still gets the button, while one with a list lacking compta_resultats does not.
    if (compte && compte->droits && !compte->droits->contains(QStringLiteral("compta_resultats"))) return;
    QPushButton* bouton = fiches->entete->action(QStringLiteral("Aperçu du mois…"), QStringLiteral("discret"));
    bouton->setToolTip(QStringLiteral("Masse salariale, charges patronales et fiches à générer, avant de générer"));
    connect(bouton, &QPushButton::clicked, this, [this, fiches] {
        // The payroll preview comes with the pay screens; its page opens all the same.
        auto* page = new modale::Page(QStringLiteral("Aperçu du mois"), QString(), fiches);
        page->corps->addWidget(ecran::EcranMetier::discret(EcranAVenir::PHRASE));
        page->open();
        occupation::occupe(this, QStringLiteral("Calcul de la paie…"), [] {});
    });
}

// ---- Entries and grouping ------------------------------------------------------------------

QList<menu::Entree> Espace::_entrees() {
    // Gathers the entries of the menu from the account, the capacities and the mirror. It returns
    // those shown in the panel and, on the side, puts the sub-pages it set apart into cachees.
    const QList<menu::Rubrique> navigation = compte ? compte->navigation : QList<menu::Rubrique>();
    const bool enseignant = compte && compte->est_enseignant;
    const ressources::Droits droits = droits_du_menu(compte);
    const capacites::Capacites* c = capacites;
    // Without capacities the answer is no for every function, so the menu rules need no test of
    // their own.
    const menu::Sert sert = [c](const QString& fonction) { return c && c->sert(fonction); };

    QList<menu::Entree> liste = menu::entrees_pour(navigation, sert, enseignant, codes_du_registre());
    liste += menu::entree_appel(sert, droits, enseignant);
    // The resource entries and those that follow them are offered only with a mirror. This return
    // leaves cachees untouched.
    if (!miroir) return liste;

    const QStringList servies = capacites ? capacites->ressources : QStringList();
    liste += menu::entrees_ressources(servies, droits);
    liste += menu::entree_grand_livre(servies, droits);
    liste += menu::entree_cahier(servies, droits);
    liste += menu::entree_equipe(servies, droits);
    liste = menu::sans_les_doublons(liste);
    const QList<menu::Entree> gardees = menu::sans_les_sous_pages(liste);
    QSet<QString> codes;
    // The hidden entries are found by difference: from a, b, c, where c is a sub-page, a and b are
    // returned and c goes to cachees.
    for (const menu::Entree& e : gardees) codes.insert(e.code);
    cachees.clear();
    for (const menu::Entree& e : liste)
        if (!codes.contains(e.code)) cachees.append(e);
    return gardees;
}

bool Espace::est_universitaire() {
    // Without local data the question cannot be answered, and the answer yes keeps every entry
    // visible.
    if (!miroir) return true;
    // First the ids of the cycles organised as lmd, then a school that lists one of them. If only
    // cycle 1 is lmd, a school with cycles 1 and 2 counts as a university and one with cycle 2
    // alone does not.
    QSet<QString> lmd;
    for (const Json& cycle : miroir->lister(QStringLiteral("cycles")))
        if (valeurs::texte_de(cycle, "organisation") == QStringLiteral("lmd"))
            lmd.insert(valeurs::texte(valeurs::champ(cycle, "id")));
    if (lmd.isEmpty()) return false;
    const QString regardee = client ? client->ecole : QString();
    for (const Json& ecole : miroir->lister(QStringLiteral("ecoles"))) {
        // With a school chosen only that one is examined; without a choice, a single matching
        // school is enough.
        if (!regardee.isEmpty() && valeurs::texte(valeurs::champ(ecole, "id")) != regardee) continue;
        const Json& cycles = valeurs::champ(ecole, "cycles");
        if (!cycles.is_array()) continue;
        for (const Json& cycle : cycles)
            if (lmd.contains(valeurs::texte(cycle))) return true;
    }
    return false;
}

QList<menu::Entree> Espace::_visibles() { return est_universitaire() ? entrees : menu::sans_l_universite(entrees); }

void Espace::_regrouper_le_volet() {
    // Groups the entries again and refills the panel of the active group, without reopening the
    // screen in view. When the active group has disappeared, the panel keeps its content.
    groupes = menu::grouper(_visibles());
    const QString active = rail ? rail->active() : QString();
    const GroupeEtEntrees* trouve = nullptr;
    for (const GroupeEtEntrees& paire : std::as_const(groupes)) {
        if (paire.first.cle == active) {
            trouve = &paire;
            break;
        }
    }
    if (!trouve || !volet) return;
    const QString code = code_courant();
    volet->remplir(trouve->first, trouve->second);
    bool listee = false;
    for (const menu::Entree& e : trouve->second) listee = listee || e.code == code;
    if (listee) {
        // Only the highlight has to come back. Left unblocked, the change of row would reach
        // _ouvrir and load the screen again.
        const bool bloque = volet->liste->blockSignals(true);
        volet->choisir(code);
        volet->liste->blockSignals(bloque);
        return;
    }
    // The person is moved only off a university screen that is no longer listed, to the first
    // entry of the group. Any other unlisted place, such as a hidden sub-page or a page without a
    // code, stays where it is.
    if (!trouve->second.isEmpty() && menu::codes_universite().contains(code)) aller_a(trouve->second.first().code);
}

// ---- Opening screens and the history -------------------------------------------------------

Fabrique Espace::_ecran_pour(const QString& code) const {
    // Three sources in order: a code with the resource prefix is built from the resource named
    // after it, the timetable may be replaced by the agenda, and the rest comes from the registry.
    // A code known to none of them gives an empty factory, which the constructor refuses.
    if (code.startsWith(prefixe())) {
        const ressources::Ressource* r = ressources::PAR_NOM().value(code.mid(prefixe().size()), nullptr);
        return r ? ressource::fabriquer(*r) : Fabrique();
    }
    // The agenda is used only when the server serves creneaux; otherwise the code goes on to the
    // registry's own timetable screen.
    if (code == QStringLiteral("emploi_du_temps") && capacites &&
        capacites->ressources.contains(QStringLiteral("creneaux"))) {
        // The agenda of the time slots.
        return emploi::fabrique();
    }
    const Fabrique* f = fabrique_de(code);
    return f ? *f : Fabrique();
}

void Espace::_sur_groupe(const QString& cle) {
    for (const GroupeEtEntrees& paire : std::as_const(groupes)) {
        if (paire.first.cle != cle) continue;
        const GroupeEtEntrees choisi = paire;  // the panel's signal may regroup
        if (rail) rail->choisir(cle);
        if (!volet) return;
        volet->remplir(choisi.first, choisi.second);
        // Choosing the row is what opens the screen, by way of the panel's signal. The first entry
        // is found by its code because row 0 may be a section heading.
        if (!choisi.second.isEmpty()) volet->choisir(choisi.second.first().code);
        return;
    }
}

// Opens the screen under a waiting message. The screen is shown before it is loaded, and it is
// loaded at each opening, not only at the first.
void Espace::_ouvrir(const QString& code) {
    ecran::EcranMetier* e = ecrans.value(code);
    if (!e) return;
    const QString texte = QStringLiteral("Ouverture — ") + _libelle_de(code).second + QStringLiteral("…");
    // The lambda holds references to locals of this method, so it must have run by the time occupe
    // returns.
    occupation::occupe(this, texte, [&] {
        _montrer_l_ecran(e, code);
        e->charger();
    });
}

void Espace::_montrer_l_ecran(ecran::EcranMetier* e, const QString& code) {
    pages->setCurrentWidget(e);
    // A move within the history shows a step that is already noted; noting it again would cut off
    // the steps that follow it.
    if (!_dans_l_historique) _noter(Etape{e, code});
    // Removing before prepending keeps each code once, the latest first: with notes, appel in the
    // list, opening appel gives appel, notes. The oldest fall off beyond MAX_RECENTS.
    recents.removeAll(code);
    recents.prepend(code);
    while (recents.size() > MAX_RECENTS) recents.removeLast();
    _dessiner_le_fil();
    _poser_les_selecteurs(e);
}

void Espace::aller_a(const QString& code) {
    // An unknown code is ignored in silence; callers that owe the person an explanation test for
    // the screen first.
    if (!ecrans.contains(code)) return;
    for (const GroupeEtEntrees& paire : std::as_const(groupes)) {
        bool dedans = false;
        for (const menu::Entree& e : paire.second) dedans = dedans || e.code == code;
        if (!dedans) continue;
        const GroupeEtEntrees choisi = paire;
        if (rail) rail->choisir(choisi.first.cle);
        if (volet) {
            volet->remplir(choisi.first, choisi.second);
            volet->choisir(code);
        }
        break;
    }
    // Needed for a hidden sub-page, which is in no group and so has no row to open it. When the
    // panel has already opened the screen, _noter finds the same widget at the current step and
    // adds nothing.
    _ouvrir(code);
}

// Adds a step after the current one and drops those ahead, as a browser does. With A, B, C and the
// position on A, opening D gives A, D with the position on D, and B and C fall. A step on the
// widget already current is not added.
void Espace::_noter(const Etape& etape) {
    const int longueur = static_cast<int>(historique.size());
    const bool courante = position >= 0 && position < longueur;
    if (courante && historique.at(position).widget == etape.widget) return;
    const int garder = courante ? position + 1 : 0;
    // Taken before the list is cut, which is the last moment the dropped steps can be read.
    const QList<Etape> tombees = historique.mid(garder);
    historique = historique.mid(0, garder);
    historique.append(etape);
    position = static_cast<int>(historique.size()) - 1;
    for (const Etape& t : tombees) {
        // Screens have a code and live as long as the workspace, so only pages are closed here. A
        // step whose widget is already gone is skipped.
        if (!t.code.isEmpty() || !t.widget) continue;
        bool encore = false;
        // A page can stand at several steps; it is closed only when none of the kept ones still
        // shows it.
        for (const Etape& reste : std::as_const(historique)) encore = encore || reste.widget == t.widget;
        if (encore) continue;
        // The history and position are already final here, so whatever the closing sets off finds
        // them consistent.
        if (auto* page = qobject_cast<modale::Page*>(t.widget.data()))
            page->reject();
        else if (auto* dialogue = qobject_cast<QDialog*>(t.widget.data()))
            dialogue->reject();
    }
}

// The cast selects the QWidget overload; without it the method would call itself without end.
void Espace::empiler(modale::Page* page) { empiler(static_cast<QWidget*>(page)); }

void Espace::retirer_la_page(modale::Page* page) { retirer_la_page(static_cast<QWidget*>(page)); }

void Espace::empiler(QWidget* page) {
    if (!page || !pages) return;
    // A page already in the stack is brought forward, not added a second time.
    if (pages->indexOf(page) < 0) pages->addWidget(page);
    pages->setCurrentWidget(page);
    // No code is given, and that is what marks the step as a page for the breadcrumb, the history
    // and the search context.
    _noter(Etape{page});
    _dessiner_le_fil();
    page->setFocus();
}

// Takes a page out of the stack and out of every step of the history, then shows the step before
// it if the page was in view. The page is hidden but not deleted here.
void Espace::retirer_la_page(QWidget* page) {
    if (!page) return;
    const int longueur = static_cast<int>(historique.size());
    const bool etait_courante = position >= 0 && position < longueur && historique.at(position).widget == page;
    // Counts the steps up to the position that will remain, from which the new position follows.
    // With A, P, B, P and the position on the last P, removing P leaves A, B; avant is 2 and the
    // position becomes 1, on B. When nothing remains the position is -1.
    int avant = 0;
    for (int i = 0; i <= position && i < longueur; ++i)
        if (historique.at(i).widget != page) ++avant;
    historique.removeIf([page](const Etape& e) { return e.widget == page; });
    position = std::min(avant - 1, static_cast<int>(historique.size()) - 1);
    if (pages && pages->indexOf(page) >= 0) pages->removeWidget(page);
    page->hide();
    // Whether the page was current had to be noted before the removal. If it was not, the screen
    // in view stays, but the breadcrumb is redrawn because the ranks behind its links may have
    // moved.
    if (etait_courante && position >= 0)
        _montrer(historique.at(position));
    else
        _dessiner_le_fil();
}

void Espace::precedent() {
    if (position > 0) aller_au_rang(position - 1);
}

void Espace::suivant() {
    if (position < static_cast<int>(historique.size()) - 1) aller_au_rang(position + 1);
}

void Espace::aller_au_rang(int rang) {
    if (rang < 0 || rang >= historique.size() || rang == position) return;
    // Set before the step is shown, because the breadcrumb is drawn from the position and the flag
    // in _montrer keeps _noter from moving it.
    position = rang;
    _montrer(historique.at(rang));
}

// The step is taken by value, so that it stays whole even if the history changes while the screen
// opens.
void Espace::_montrer(const Etape etape) {
    _dans_l_historique = true;
    // Lowers the flag on every way out, including an exception thrown by the loading of a screen.
    // Left up, it would keep all later openings out of the history.
    struct Remise {
        bool& drapeau;
        ~Remise() { drapeau = false; }
    } remise{_dans_l_historique};
    // A step with a code goes through aller_a, which also sets the rail and the panel. A page has
    // neither and is simply brought forward, if it is still in the stack.
    if (!etape.code.isEmpty()) {
        aller_a(etape.code);
    } else if (etape.widget && pages && pages->indexOf(etape.widget) >= 0) {
        pages->setCurrentWidget(etape.widget);
    }
    // Drawn in every case: a step whose code has no screen here still moves the path.
    _dessiner_le_fil();
}

// ---- The breadcrumb path -------------------------------------------------------------------

std::pair<QString, QString> Espace::_libelle_de(const QString& code) const {
    QStringList vus;
    return libelle_de(code, vus);
}

// Finds the group and the label shown for a code. A visible entry answers from its own group; a
// hidden sub-page keeps its own label and borrows the group of its parent, found by the same
// search, so a sub-page of a sub-page works too. A code that is in neither list gives an empty
// group and the code itself as label.
std::pair<QString, QString> Espace::libelle_de(const QString& code, QStringList& vus) const {
    for (const auto& [groupe, entrees_] : groupes)
        for (const menu::Entree& entree : entrees_)
            if (entree.code == code) return {groupe.libelle, entree.libelle};
    const menu::Entree* cachee = nullptr;
    for (const menu::Entree& entree : cachees) {
        if (entree.code == code) {
            cachee = &entree;
            break;
        }
    }
    if (!cachee) return {QString(), code};
    const QString nom = code.mid(prefixe().size());
    QString parent;
    for (const auto& [enfant, pere] : menu::SOUS_PAGES()) {
        if (enfant == nom) {
            parent = prefixe() + pere;
            break;
        }
    }
    QString groupe;
    // A chain that came back to a code already seen stops there, with no group.
    vus.append(code);
    if (!parent.isEmpty() && parent != code && !vus.contains(parent)) groupe = libelle_de(parent, vus).first;
    return {groupe, cachee->libelle};
}

void Espace::_dessiner_le_fil() {
    if (!fil) return;
    QList<Maillon> chemin;
    const int longueur = static_cast<int>(historique.size());
    if (position >= 0 && position < longueur) {
        // Goes back to the nearest step that has a code: the pages opened since then are shown as
        // its descendants. With Notes, page P, page Q and the position on Q, racine is 0 and the
        // path reads group, Notes, P, Q.
        int racine = position;
        while (racine > 0 && historique.at(racine).code.isEmpty()) --racine;
        const Etape& etape_racine = historique.at(racine);
        int premier = racine;
        if (!etape_racine.code.isEmpty()) {
            const auto [groupe, ecran_] = _libelle_de(etape_racine.code);
            // The group is a landmark without a rank, so it cannot be clicked. It is left out when
            // it would repeat the screen's name, as for a group and an entry with the same label.
            if (!groupe.isEmpty() && groupe != ecran_) chemin.append({groupe, -1});
            chemin.append({ecran_, racine});
            premier = racine + 1;
        }
        for (int i = premier; i <= position; ++i) {
            QWidget* w = historique.at(i).widget;
            QString titre;
            if (auto* page = qobject_cast<modale::Page*>(w))
                titre = page->titre_court();
            else if (w)
                titre = w->windowTitle();
            chemin.append({titre, i});
        }
    }
    // Ranks in the path are ranks in the history, which lets aller_au_rang use them as they are.
    // The arrows depend on the whole history, including steps that the path does not show.
    fil->poser(chemin, position > 0, position < longueur - 1);
}

void Espace::mousePressEvent(QMouseEvent* evenement) {
    // The side buttons of the mouse do the same as the two arrows and stop here; all the others
    // follow the usual course.
    if (evenement->button() == Qt::BackButton) {
        precedent();
        return;
    }
    if (evenement->button() == Qt::ForwardButton) {
        suivant();
        return;
    }
    QWidget::mousePressEvent(evenement);
}

// ---- Search and opening rows ---------------------------------------------------------------

QPushButton* Espace::_poser_le_bouton_de_recherche() {
    auto* bouton = new QPushButton(pages);
    bouton->setObjectName(QStringLiteral("BoutonRecherche"));
    const QPixmap dessin = logo::icone(QStringLiteral("search"), QStringLiteral("#FFFFFF"), 22);
    if (!dessin.isNull()) {
        bouton->setIcon(QIcon(dessin));
        bouton->setIconSize(QSize(22, 22));
    } else {
        bouton->setText(QStringLiteral("⌕"));
    }
    bouton->setToolTip(QStringLiteral("Rechercher (") + widgets::touche_de(QStringLiteral("palette")) +
                       QStringLiteral(")"));
    bouton->setAccessibleName(QStringLiteral("Rechercher"));
    bouton->setCursor(Qt::PointingHandCursor);
    connect(bouton, &QPushButton::clicked, this, &Espace::_sur_bouton_flottant);
    pages->poser_flottant(bouton);
    return bouton;
}

// Passes the context of the place in view, which the search button of the rail does not.
void Espace::_sur_bouton_flottant() { rechercher(QString(), contexte_courant()); }

QString Espace::contexte_courant() const {
    QString code = code_courant();
    QWidget* temoin = nullptr;
    // A page has no code of its own, so the search starts from the widget it was opened from and
    // climbs the parents until one is a known screen. If none is, the code stays empty.
    if (auto* page = qobject_cast<modale::Page*>(ecran_courant())) temoin = page->origine;
    while (code.isEmpty() && temoin) {
        for (auto it = ecrans.cbegin(); it != ecrans.cend(); ++it) {
            if (it.value() == temoin) {
                code = it.key();
                break;
            }
        }
        temoin = temoin->parentWidget();
    }
    return ::recherche::contexte_de(code, prefixe());
}

void Espace::rechercher(const QString& texte, const QString& contexte) {
    // Says why rows cannot be found, but goes on: the palette still opens, with the commands of
    // the workstation.
    if (!miroir) _dire_sur_l_ecran(PAS_DE_MIROIR_POUR_CHERCHER, QStringLiteral("alerte"));
    const QList<commandes::Commande> toutes = commandes();
    auto [recentes, frequentes] = commandes::suggestions(toutes, recents, usages, code_courant());
    ui::recherche::OptionsPalette options{.commandes = toutes,
                                          .recents = recentes,
                                          .frequentes = frequentes,
                                          .texte = texte,
                                          .annees = client ? annees::ids(*client) : std::nullopt,
                                          .contexte = contexte};
    auto* nouvelle = new ui::recherche::PaletteRecherche(miroir, client ? client->ecole : QString(), this,
                                                         std::move(options));
    // A new palette is made for each search and deletes itself when closed; the member palette
    // designates the latest one.
    nouvelle->setAttribute(Qt::WA_DeleteOnClose);
    connect(nouvelle, &ui::recherche::PaletteRecherche::ouvre, this, &Espace::ouvrir_la_ligne);
    connect(nouvelle, &ui::recherche::PaletteRecherche::commande, this, [this](const QString& c) { executer(c); });
    palette = nouvelle;
    nouvelle->open();
}

// Writes the message where the person is looking: on the screen, on the page, or, for any other
// widget, in the tooltip of the status bar.
void Espace::_dire_sur_l_ecran(const QString& texte, const QString& ton) {
    QWidget* w = ecran_courant();
    if (auto* e = qobject_cast<ecran::EcranMetier*>(w)) {
        e->dire(texte, ton);
        return;
    }
    if (auto* page = qobject_cast<modale::Page*>(w)) {
        page->dire(texte, ton);
        return;
    }
    if (barre) barre->setToolTip(texte);
}

// Opens the screen of a resource, selects one row there and opens its card. Without that screen,
// the reason is written on the one in view and nothing moves.
void Espace::ouvrir_la_ligne(const QString& nom, const QString& identifiant) {
    const QString code = prefixe() + nom;
    ecran::EcranMetier* e = ecrans.value(code);
    if (!e) {
        _dire_sur_l_ecran(_pourquoi_pas(nom), QStringLiteral("alerte"));
        return;
    }
    aller_a(code);
    auto* r = qobject_cast<ressource::EcranRessource*>(e);
    if (!r) return;
    r->charger();
    r->_selectionner(identifiant);
    // The result is checked by reading the selection back: if the row asked for is not the current
    // one, the message is shown and no card is opened, since it would be that of another row.
    if (r->courant != identifiant) {
        r->dire(LIGNE_ABSENTE, QStringLiteral("alerte"));
        return;
    }
    // A resource without a card stops at the selected row.
    if (!r->ressource.fiche.isEmpty()) r->ouvrir_fiche();
}

QString Espace::_pourquoi_pas(const QString& nom) const {
    const ressources::Ressource* r = ressources::PAR_NOM().value(nom, nullptr);
    const QString titre = r ? r->titre : nom;
    // Without a mirror no resource entry is created for anyone, so the role cannot be given as the
    // reason.
    return QStringLiteral("« ") + titre +
           (miroir ? QStringLiteral(" » n'est pas ouvert à votre rôle sur ce poste.")
                   : QStringLiteral(" » s'ouvre depuis les données de l'école sur ce poste, qui ne sont pas encore là."));
}

bool Espace::sait_ouvrir(const QString& nom, const QVariantMap& defauts) const {
    // Tells whether a screen exists for the request. The _entree key comes before the name, as it
    // does in _ouvrir_ressource_avec; the two must keep the same order or a link could be offered
    // that leads nowhere.
    const QString entree = defauts.value(QStringLiteral("_entree")).toString();
    if (!entree.isEmpty()) return ecrans.contains(entree);
    return ecrans.contains(prefixe() + nom);
}

void Espace::_ouvrir_ressource_avec(const QString& nom, const QVariantMap& defauts) {
    const QVariantMap d = defauts;
    // The special keys are tried in a fixed order: _entree goes to a screen and its class, _voir
    // opens one existing row, _filtre opens a filtered list. With none of them, the resource's
    // screen opens on a new row filled from the map.
    const QString entree = d.value(QStringLiteral("_entree")).toString();
    if (!entree.isEmpty()) {
        aller_a_la_classe(entree, d.value(QStringLiteral("classe")).toString());
        return;
    }
    const QString voir = d.value(QStringLiteral("_voir")).toString();
    if (!voir.isEmpty()) {
        ouvrir_la_ligne(nom, voir);
        return;
    }
    const QString code = prefixe() + nom;
    ecran::EcranMetier* e = ecrans.value(code);
    if (!e) {
        _dire_sur_l_ecran(_pourquoi_pas(nom), QStringLiteral("alerte"));
        return;
    }
    const QVariant filtre = d.value(QStringLiteral("_filtre"));
    // Only a map is accepted as a filter; a value of any other type is passed over and the request
    // is treated as a creation.
    if (filtre.metaType().id() == QMetaType::QVariantMap) {
        _ouvrir_la_liste(e, nom, filtre.toMap(), d.value(QStringLiteral("_titre")).toString());
        return;
    }
    aller_a(code);
    if (auto* r = qobject_cast<ressource::EcranRessource*>(e)) r->nouveau(d);
}

void Espace::_ouvrir_la_liste(ecran::EcranMetier* e, const QString& nom, const QVariantMap& filtre,
                              const QString& titre) {
    const ressources::Ressource* r = ressources::PAR_NOM().value(nom, nullptr);
    // The emptiness must be tested before firstKey, which requires at least one pair. The map is
    // sorted by key, so the pair kept is the first in that order.
    if (filtre.isEmpty() || !r || !e) return;
    // A dictionary of one pair in practice; of several, the first is kept.
    const QString champ = filtre.firstKey();
    const QString valeur = filtre.first().toString();
    occupation::occupe(this, QStringLiteral("Ouverture — ") + r->titre + QStringLiteral("…"), true, [&] {
        // The page of children expects a parent row, so a small one is made up from the filter.
        // With classe = 12 and the title 6e A, champ is classe and the row has id 12 and nom 6e A.
        // Without a title the name is a dash.
        Json ligne = Json::object();
        ligne["id"] = valeur.toStdString();
        ligne["nom"] = (titre.isEmpty() ? QStringLiteral("—") : titre).toStdString();
        auto* page = new ressource::PageDesEnfants(e, *r, champ, ligne);
        page->open();
    });
}

void Espace::aller_a_la_classe(const QString& code, const QString& classe) {
    if (!ecrans.contains(code)) {
        _dire_sur_l_ecran(ECRAN_FERME, QStringLiteral("alerte"));
        return;
    }
    // The screen is opened and loaded first, so that the class is looked for in the chooser as the
    // loading left it.
    aller_a(code);
    if (!classe.isEmpty()) choisir_la_classe(ecrans.value(code), classe);
}

bool choisir_la_classe(QWidget* ecran_, const QString& classe) {
    auto* e = qobject_cast<ecran::EcranMetier*>(ecran_);
    QComboBox* choix = e ? e->choix_classe() : nullptr;
    if (!choix) return false;
    int i = -1;
    // The class is looked for in the data of the items, compared as text, so a numeric 12 matches
    // the text 12.
    for (int n = 0; n < choix->count(); ++n) {
        const QVariant donnee = choix->itemData(n);
        if (donnee.isValid() && donnee.toString() == classe) {
            i = n;
            break;
        }
    }
    // Items without data are found by position instead, which requires the screen's list of
    // classes to be in the order of its chooser.
    if (i < 0) i = static_cast<int>(e->classes().indexOf(classe));
    if (i < 0) return false;
    choix->setCurrentIndex(i);
    return true;
}

QWidget* Espace::ecran_courant() const { return pages ? pages->currentWidget() : nullptr; }

// Looks the code up from the widget in view. A page is not among the screens and gives an empty
// code, which is how the rest of the class tells a page from a screen.
QString Espace::code_courant() const {
    QWidget* w = ecran_courant();
    if (!w) return {};
    for (auto it = ecrans.cbegin(); it != ecrans.cend(); ++it)
        if (it.value() == w) return it.key();
    return {};
}

// ---- The fold of the panel -----------------------------------------------------------------

void Espace::_appliquer_repli() {
    // Two separate causes hide the panel: the person's choice and a narrow window. The narrow case
    // leaves replie alone, so the panel comes back by itself when the window widens, unless the
    // person had folded it.
    const bool etroit = _largeur && *_largeur < LARGEUR_ETROITE;
    if (volet) volet->setVisible(!replie && !etroit);
    if (!bouton_repli) return;
    const QString touche = QStringLiteral(" (") + widgets::touche_de(QStringLiteral("repli")) + QStringLiteral(")");
    bouton_repli->setText(replie ? QStringLiteral("»") : QStringLiteral("«"));
    bouton_repli->setToolTip((replie ? QStringLiteral("Afficher le volet") : QStringLiteral("Réduire le volet")) +
                             touche);
    // In a narrow window the panel stays hidden either way, so the button would have no visible
    // effect.
    bouton_repli->setEnabled(!etroit);
}

void Espace::resizeEvent(QResizeEvent* evenement) {
    QWidget::resizeEvent(evenement);
    _largeur = evenement->size().width();
    _appliquer_repli();
}

void Espace::_basculer_repli() {
    replie = !replie;
    _appliquer_repli();
    // A fresh read keeps what others wrote to the file meanwhile. The fold stays applied when
    // the disk refuses it; only the next launch will not know it.
    try {
        config::Configuration configuration = config::charger(dossier_);
        configuration.colonne_repliee = replie;
        config::enregistrer(configuration, dossier_);
    } catch (const Erreur& e) {
        if (barre) barre->annoncer(QStringLiteral("Le choix du volet n'a pas pu être gardé : ") + e.message());
    }
}


}  // namespace espace
