#include "ui/cadre/espace.h"
#include "ui/cadre/espace_interne.h"

#include "api/client.h"
#include "api/instance.h"
#include "catalogue/ressources.h"
#include "socle/erreurs.h"
#include "socle/identite.h"
#include "socle/raccourcis.h"
#include "socle/valeurs.h"
#include "stockage/attente.h"
#include "stockage/config.h"
#include "stockage/miroir.h"
#include "ui/kit/logo.h"
#include "ui/kit/modale.h"
#include "ui/kit/occupation.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/paie/paie.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace espace {

using interne::prefixe;

// The registry of menu screens and the gesture tables are in espace_registre.cpp; the context
// panel, the breadcrumb bar and the screen stack in espace_volet.cpp.

// ---- Espace: construction ------------------------------------------------------------------

namespace {

// The rights of the person as the menu rules read them: none without a person or without rights.
ressources::Droits droits_du_menu(const std::optional<api::enseignant::Compte>& compte) {
    if (!compte || !compte->droits) return std::nullopt;
    QStringList droits(compte->droits->cbegin(), compte->droits->cend());
    droits.sort();
    return droits;
}

// The views the server opens only to some rights (the server's own rule): a screen reading one is
// never offered to an account that declares none of them. A teacher reads his own.
bool vue_ouverte(const QString& code, const std::optional<api::enseignant::Compte>& compte) {
    static const QHash<QString, QStringList> droits_des_vues = {
        {QStringLiteral("notes"),
         {QStringLiteral("enseignement"), QStringLiteral("direction"), QStringLiteral("scolarite")}}};
    const auto i = droits_des_vues.constFind(code);
    if (i == droits_des_vues.cend() || !compte || compte->est_enseignant || compte->acces_total || !compte->droits)
        return true;
    for (const QString& d : *i)
        if (compte->droits->contains(d)) return true;
    return false;
}

// A rail tool: no icon, the text and tooltip given.
QPushButton* outil(widgets::Rail* rail, const QString& texte, const QString& infobulle) {
    QPushButton* bouton = rail->outil(QIcon(), infobulle, true);
    bouton->setText(texte);
    return bouton;
}

}  // namespace

Espace::Espace(QWidget* parent) : QWidget(parent), repartiteur_(new repartiteur::Repartiteur(*this, this)) {
    relayer_le_repartiteur();
}

void Espace::relayer_le_repartiteur() {
    connect(repartiteur_, &repartiteur::Repartiteur::deconnexion, this, [this] { Q_EMIT deconnexion(); });
    connect(repartiteur_, &repartiteur::Repartiteur::mode_demande, this,
            [this](const QString& mode) { Q_EMIT mode_demande(mode); });
    connect(repartiteur_, &repartiteur::Repartiteur::verrouiller, this, [this] { Q_EMIT verrouiller(); });
}

Espace::Espace(api::client::ClientApi* client_, const capacites::Capacites* capacites_,
               const api::instance::Marque* marque_, cache::Cache* cache_, attente::FileDattente* file_,
               miroir::Miroir* miroir_, QWidget* parent, OptionsEspace options)
    : QWidget(parent),
      client(client_),
      retenir(std::move(options.retenir)),
      capacites(capacites_),
      marque(marque_),
      cache(cache_),
      miroir(miroir_),
      file(file_),
      repartiteur_(new repartiteur::Repartiteur(*this, this)),
      dossier_(std::move(options.dossier)),
      _regard_retenu(std::move(options.regard)),
      _redemander_capacites(std::move(options.redemander_capacites)) {
    setObjectName(QStringLiteral("Espace"));
    relayer_le_repartiteur();

    // The synchronisation state: a handed-over download is the running synchronisation.
    _etait_en_ligne = false;
    _dernier_rapport.reset();
    _rejeu_en_cours = options.chargement != nullptr;
    fil_synchro = options.chargement;
    recents.clear();

    // The person; any failure leaves the workspace without one, silently.
    try {
        if (client) compte = api::enseignant::qui_suis_je(*client, cache).first;
    } catch (...) {
        compte.reset();
    }

    // School then year: the year read depends on the school settled first.
    selecteur = _fabriquer_selecteur();
    selecteur_annee = _fabriquer_selecteur_annee();
    bandeau_annee =
        new widgets::Bandeau(QString(), QStringLiteral("alerte"), QStringLiteral("Revenir à l'année ouverte"), this);
    bandeau_annee->setObjectName(QStringLiteral("bandeau_annee"));
    connect(bandeau_annee, &widgets::Bandeau::declenche, this, &Espace::revenir_a_l_annee_ouverte);
    _dire_l_annee();

    replie = config::charger(dossier_).colonne_repliee;
    _largeur.reset();

    pages = new PileDesEcrans(this);
    bouton_flottant = _poser_le_bouton_de_recherche();

    historique.clear();
    position = -1;
    _dans_l_historique = false;

    cachees.clear();
    entrees = _entrees();

    // The screens are made at their first opening: only the codes now, each checked drawable.
    ecrans.clear();
    codes_des_ecrans.clear();
    _noter_les_codes();

    groupes = menu::grouper(_visibles());

    // The rail: one entry per group, then the five tools at the bottom.
    rail = new widgets::Rail(this);
    const theme::Theme& theme_ = theme::Theme::actuel();
    _poser_le_rail();
    connect(rail, &widgets::Rail::change, this, &Espace::sur_groupe);
    connect(rail, &widgets::Rail::menu_demande, repartiteur_, &repartiteur::Repartiteur::montrer_le_menu_du_rail);

    bouton_repli = outil(rail, QString(), QString());
    connect(bouton_repli, &QPushButton::clicked, this, &Espace::basculer_repli);
    bouton_synchro = outil(rail, QStringLiteral("⟳"),
                           QStringLiteral("Synchroniser maintenant (") +
                               widgets::touche_de(QStringLiteral("synchroniser")) + QStringLiteral(")"));
    connect(bouton_synchro, &QPushButton::clicked, this, &Espace::synchroniser_maintenant);
    // The search glyph comes from the icon set, drawn like the entries' icons.
    const QIcon loupe = logo::icone_rail(QStringLiteral("search"), theme_.texte_faible, theme_.texte);
    bouton_recherche = outil(rail, loupe.isNull() ? QStringLiteral("⌕") : QString(),
                             QStringLiteral("Rechercher ou commander (") +
                                 widgets::touche_de(QStringLiteral("palette")) + QStringLiteral(")"));
    if (!loupe.isNull()) {
        bouton_recherche->setIcon(loupe);
        bouton_recherche->setIconSize(QSize(19, 19));
    }
    bouton_recherche->setAccessibleName(QStringLiteral("Rechercher"));
    connect(bouton_recherche, &QPushButton::clicked, this, [this] { rechercher(); });
    bouton_aide = outil(rail, QStringLiteral("?"),
                        QStringLiteral("Raccourcis clavier et clic droit (") +
                            widgets::touche_de(QStringLiteral("aide")) + QStringLiteral(")"));
    connect(bouton_aide, &QPushButton::clicked, repartiteur_, &repartiteur::Repartiteur::aide);
    const QString vers = theme_.est_sombre() ? QStringLiteral("clair") : QStringLiteral("sombre");
    bouton_mode = outil(rail, vers == QStringLiteral("clair") ? QStringLiteral("☀") : QStringLiteral("☾"),
                        QStringLiteral("Passer en mode ") + vers + QStringLiteral(" (") +
                            widgets::touche_de(QStringLiteral("mode")) + QStringLiteral(")"));
    connect(bouton_mode, &QPushButton::clicked, this, [this, vers] { Q_EMIT mode_demande(vers); });

    volet = new Volet(this);
    connect(volet, &Volet::ouvre, this, &Espace::_ouvrir);
    volet->liste->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(volet->liste, &QWidget::customContextMenuRequested, repartiteur_,
            &repartiteur::Repartiteur::montrer_le_menu_du_volet);

    barre = new widgets::BarreEtat(identite::VERSION, this);
    // The count of refused writes opens them where they are kept, with their reasons.
    connect(barre, &widgets::BarreEtat::refus_demandes, this, [this] {
        if (a_l_ecran(QStringLiteral("profil"))) aller_a(QStringLiteral("profil"));
    });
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
    connect(fil, &QWidget::customContextMenuRequested, repartiteur_, &repartiteur::Repartiteur::montrer_le_menu_du_fil);
    auto* droite = new QVBoxLayout;
    droite->setContentsMargins(0, 0, 0, 0);
    droite->setSpacing(0);
    droite->addWidget(fil);
    droite->addWidget(bandeau_annee);
    droite->addWidget(pages, 1);
    colonnes->addLayout(droite, 1);

    repartiteur_->brancher_les_raccourcis();
    auto* racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    racine->setSpacing(0);
    racine->addLayout(colonnes, 1);
    racine->addWidget(barre);

    _appliquer_repli();
    _verifier_la_copie();
    // The link is declared up: the first synchronisation is asked for (or noted to follow the
    // download), before the download is followed. An instance known silent declares it lost,
    // the probe telling its return.
    if (options.liaison_perdue) {
        _etait_en_ligne = true;
        _sur_reseau(false, QString());
    } else {
        _sur_reseau(true, QString());
    }
    if (options.chargement) _suivre_le_chargement(options.chargement);
    if (!groupes.isEmpty()) sur_groupe(groupes.first().first.cle);
}

Espace::~Espace() = default;

void Espace::_noter_les_codes() {
    for (const menu::Entree& entree : entrees + cachees) {
        if (codes_des_ecrans.contains(entree.code)) continue;
        if (!_ecran_pour(entree.code))
            throw Erreur(QStringLiteral("Ce poste ne sait pas dessiner l'écran « %1 ».").arg(entree.code));
        codes_des_ecrans.append(entree.code);
    }
    _ouvrables = QSet<QString>(codes_des_ecrans.cbegin(), codes_des_ecrans.cend());
    for (auto it = ecrans.cbegin(); it != ecrans.cend(); ++it) _ouvrables.insert(it.key());
    for (ecran::EcranMetier* e : std::as_const(ecrans))
        if (e->veut_les_codes_ouvrables()) e->poser_codes_ouvrables(_ouvrables);
}

bool Espace::a_l_ecran(const QString& code) const { return ecrans.contains(code) || codes_des_ecrans.contains(code); }

ecran::EcranMetier* Espace::ecran_de(const QString& code) {
    if (ecran::EcranMetier* e = ecrans.value(code)) return e;
    if (!codes_des_ecrans.contains(code)) return nullptr;
    return _poser_l_ecran(code);
}

ecran::EcranMetier* Espace::_poser_l_ecran(const QString& code) {
    const Fabrique fabrique_ = _ecran_pour(code);
    if (!fabrique_) throw Erreur(QStringLiteral("Ce poste ne sait pas dessiner l'écran « %1 ».").arg(code));
    ecran::EcranMetier* e = fabrique_(client, capacites, cache);
    e->file = file;
    e->miroir = miroir;
    if (compte)
        e->droits = compte->droits;
    else
        e->droits.reset();
    brancher(e);
    if (e->veut_les_codes_ouvrables()) e->poser_codes_ouvrables(_ouvrables);
    if (code == prefixe() + QStringLiteral("fiches-paie")) _brancher_l_apercu_de_paie(e);
    // Laid in the pile, every widget of the screen is styled again: the window breathes between
    // the two halves.
    occupation::respirer();
    pages->addWidget(e);
    ecrans.insert(code, e);
    ++ecrans_faits;
    return e;
}

void Espace::_poser_le_rail() {
    const QString active = rail->active();
    for (const QString& cle : rail->cles()) rail->retirer(cle);
    const theme::Theme& theme_ = theme::Theme::actuel();
    for (qsizetype r = 0; r < groupes.size(); ++r) {
        const menu::Groupe& g = groupes.at(r).first;
        const QString touche = widgets::touche_de(QStringLiteral("groupe:") + QString::number(r + 1));
        const QString infobulle =
            touche.isEmpty() ? g.libelle : g.libelle + QStringLiteral(" (") + touche + QStringLiteral(")");
        rail->entree(g.cle, logo::icone_rail(g.fichier_icone(), theme_.texte_faible, theme_.texte), infobulle, g.bas);
    }
    if (rail->bouton(active)) rail->choisir(active);
}

// ---- Gestures, handed to the dispatcher ----------------------------------------------------

bool Espace::executer(const QString& commande) { return repartiteur_->executer(commande); }

repartiteur::Repartiteur& Espace::repartiteur() const { return *repartiteur_; }

void Espace::_demander_la_deconnexion() { repartiteur_->demander_la_deconnexion(); }

void Espace::brancher(ecran::EcranMetier* e) {
    connect(e, &ecran::EcranMetier::reseau, this, &Espace::_sur_reseau);
    // What a screen may ask of the workspace, in this order.
    connect(e, &ecran::EcranMetier::deconnexion, this, &Espace::_demander_la_deconnexion);
    connect(e, &ecran::EcranMetier::file_changee, this, &Espace::_rafraichir_file);
    connect(e, &ecran::EcranMetier::synchronisation_voulue, this, [this] { _rejouer(); });
    connect(e, &ecran::EcranMetier::ouvrir_ressource, this, &Espace::_ouvrir_ressource_avec);
    connect(e, &ecran::EcranMetier::ouvrir_entree, this, [this](const QString& code) { aller_a(code); });
}

void Espace::_brancher_l_apercu_de_paie(ecran::EcranMetier* fiches) {
    if (!fiches) return;
    if (!capacites || !capacites->au_moins_revision(ui::paie::REVISION_APERCU)) return;
    if (compte && compte->droits && !compte->droits->contains(QStringLiteral("compta_resultats"))) return;
    QPushButton* bouton = fiches->entete->action(QStringLiteral("Aperçu du mois…"), QStringLiteral("discret"));
    bouton->setToolTip(QStringLiteral("Masse salariale, charges patronales et fiches à générer, avant de générer"));
    connect(bouton, &QPushButton::clicked, this, [this, fiches] {
        auto* page = new ui::paie::PageApercuPaie(fiches);
        page->open();
        occupation::occupe(this, QStringLiteral("Calcul de la paie…"), [page] { page->charger(); });
    });
}

// ---- Entries and grouping ------------------------------------------------------------------

QList<menu::Entree> Espace::_entrees() {
    const QList<menu::Rubrique> navigation = compte ? compte->navigation : QList<menu::Rubrique>();
    const bool enseignant = compte && compte->est_enseignant;
    const ressources::Droits droits = droits_du_menu(compte);
    const capacites::Capacites* c = capacites;
    const menu::Sert sert = [c](const QString& fonction) { return c && c->sert(fonction); };

    QList<menu::Entree> liste;
    for (const menu::Entree& e : menu::entrees_pour(navigation, sert, enseignant, codes_du_registre()))
        if (vue_ouverte(e.code, compte)) liste.append(e);
    liste += menu::entree_appel(sert, droits, enseignant);
    if (!miroir) return liste;

    const QStringList servies = capacites ? capacites->ressources : QStringList();
    if (enseignant) {
        // A teacher works in his own views, which the server's navigation lists: the school's
        // generic lists would stand in for them (`classes` would open the school's class list).
        if (servies.contains(QStringLiteral("seances"))) liste.append(menu::ENTREE_CAHIER());
    } else {
        liste += menu::entrees_ressources(servies, droits);
        liste += menu::entree_grand_livre(servies, droits);
        liste += menu::entree_cahier(servies, droits);
        liste += menu::entree_equipe(servies, droits);
    }
    liste = menu::sans_les_doublons(liste);
    // What the menu does not offer (the school's frame to the families' right alone) keeps its
    // screen among the hidden ones, which a record's link still opens.
    const QList<menu::Entree> gardees = menu::sans_les_sous_pages(menu::offertes(liste, droits));
    QSet<QString> codes;
    for (const menu::Entree& e : gardees) codes.insert(e.code);
    cachees.clear();
    for (const menu::Entree& e : liste)
        if (!codes.contains(e.code)) cachees.append(e);
    return gardees;
}

bool Espace::est_universitaire() {
    if (!miroir) return true;
    QSet<QString> lmd;
    for (const Json& cycle : miroir->lister(QStringLiteral("cycles")))
        if (valeurs::texte_de(cycle, "organisation") == QStringLiteral("lmd"))
            lmd.insert(valeurs::texte(valeurs::champ(cycle, "id")));
    if (lmd.isEmpty()) return false;
    const QString regardee = client ? client->ecole : QString();
    for (const Json& ecole : miroir->lister(QStringLiteral("ecoles"))) {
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
        const bool bloque = volet->liste->blockSignals(true);
        volet->choisir(code);
        volet->liste->blockSignals(bloque);
        return;
    }
    if (!trouve->second.isEmpty() && menu::codes_universite().contains(code)) aller_a(trouve->second.first().code);
}

// Opening screens, the history and the breadcrumb path are in espace_historique.cpp; the search
// and the opening of rows in espace_recherche.cpp.

// ---- The fold of the panel -----------------------------------------------------------------

void Espace::_appliquer_repli() {
    const bool etroit = _largeur && *_largeur < LARGEUR_ETROITE;
    if (volet) volet->setVisible(!replie && !etroit);
    if (!bouton_repli) return;
    const QString touche = QStringLiteral(" (") + widgets::touche_de(QStringLiteral("repli")) + QStringLiteral(")");
    bouton_repli->setText(replie ? QStringLiteral("»") : QStringLiteral("«"));
    bouton_repli->setToolTip((replie ? QStringLiteral("Afficher le volet") : QStringLiteral("Réduire le volet")) +
                             touche);
    bouton_repli->setEnabled(!etroit);
}

void Espace::resizeEvent(QResizeEvent* evenement) {
    QWidget::resizeEvent(evenement);
    _largeur = evenement->size().width();
    _appliquer_repli();
}

void Espace::basculer_repli() {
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
