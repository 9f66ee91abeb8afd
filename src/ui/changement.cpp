#include "ui/changement.h"

#include "annees.h"
#include "api/client.h"
#include "api/envoi.h"
#include "attente.h"
#include "erreurs.h"
#include "miroir.h"
#include "occurrences.h"
#include "ui/creneau.h"
#include "ui/ressource.h"
#include "ui/selecteur.h"
#include "valeurs.h"

#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QStyle>
#include <QTimeEdit>
#include <QUuid>
#include <QVBoxLayout>

namespace emploi_souple {

namespace {

const QString SEPARATEUR = QStringLiteral(" · ");
const QString TIRET = QStringLiteral("–");

QString nouvel_identifiant() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// "lundi" gives "Lundi"; the rest in lower case.
QString capitaliser(const QString& texte) {
    if (texte.isEmpty()) return texte;
    return texte.left(1).toUpper() + texte.mid(1).toLower();
}

// Every member of `dessous`, then every member of `dessus` over them.
Json superposer(const Json& dessous, const Json& dessus) {
    Json resultat = dessous.is_object() ? dessous : Json::object();
    if (dessus.is_object())
        for (const auto& [cle, valeur] : dessus.items()) resultat[cle] = valeur;
    return resultat;
}

bool est_un_enregistrement(const std::optional<Json>& charge) {
    return charge && charge->is_object() && !valeurs::texte_ou_vide(*charge, "id").isEmpty();
}

void repolir(QWidget* widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace

// ---- the writer ----

Ecriture::Ecriture(api::client::ClientApi& client_, attente::FileDattente& file_, miroir::Miroir& miroir_)
    : client(client_), file(file_), miroir(miroir_) {}

Json Ecriture::_libelles(const Json& corps) {
    Json libelles = Json::object();
    struct Nom {
        const char* cle;
        const char* ressource;
        const char* champ;
        const char* affichage;
    };
    static const Nom NOMS[] = {{"classe", "classes", "nom", "classe_nom"},
                               {"matiere", "matieres", "nom", "matiere_nom"},
                               {"enseignant", "enseignants", "nom_complet", "enseignant_nom"}};
    for (const Nom& n : NOMS) {
        const QString id = valeurs::texte_ou_vide(corps, n.cle);
        if (id.isEmpty()) continue;
        const std::optional<Json> ligne = miroir.lire(QString::fromLatin1(n.ressource), id);
        libelles[n.affichage] = json::utf8(ligne ? valeurs::texte_ou_vide(*ligne, n.champ) : QString());
    }
    if (const QString nature = valeurs::texte_ou_vide(corps, "nature"); !nature.isEmpty())
        libelles["nature_libelle"] = json::utf8(libelle(NATURES(), nature));
    if (const QString code = valeurs::texte_ou_vide(corps, "scenario"); !code.isEmpty())
        libelles["scenario_libelle"] = json::utf8(libelle(SCENARIOS(), code));
    if (const QString j = valeurs::texte_ou_vide(corps, "jour"); !j.isEmpty())
        libelles["jour_libelle"] = json::utf8(capitaliser(j));
    if (const QString id = valeurs::texte_ou_vide(corps, "creneau"); !id.isEmpty()) {
        const std::optional<Json> c = miroir.lire(QStringLiteral("creneaux"), id);
        if (c && c->is_object() && !c->empty()) {
            QString matiere = valeurs::texte_ou_vide(*c, "matiere_nom");
            if (matiere.isEmpty()) matiere = QStringLiteral("Cours");
            libelles["creneau_libelle"] =
                json::utf8(capitaliser(valeurs::texte_ou_vide(*c, "jour")) + QLatin1Char(' ') +
                           occurrences::hhmm(valeurs::champ(*c, "heure_debut")) + TIRET +
                           occurrences::hhmm(valeurs::champ(*c, "heure_fin")) + SEPARATEUR + matiere);
        }
    }
    return libelles;
}

Json Ecriture::creer(const QString& ressource, const Json& corps, const QString& libelle_) {
    const QString id = nouvel_identifiant();
    Json envoi = corps.is_object() ? corps : Json::object();
    envoi["id"] = json::utf8(id);
    envoi["reference_client"] = json::utf8(id);
    api::envoi::Geste g;
    g.libelle = libelle_;
    g.methode = QStringLiteral("POST");
    g.url = PREFIXE + ressource + QLatin1Char('/');
    g.corps = envoi;
    g.identifiant = id;
    g.ressource = ressource;
    g.objet = id;
    g.creation = true;
    const api::envoi::Resultat resultat = api::envoi::poser(client, file, g);
    if (resultat.envoye && est_un_enregistrement(resultat.charge)) {
        miroir.poser(ressource, std::vector<Json>{*resultat.charge});
        return *resultat.charge;
    }
    ++differes;
    Json ligne = superposer(envoi, _libelles(envoi));
    ligne["_local"] = true;
    miroir.poser(ressource, std::vector<Json>{ligne}, true);
    return ligne;
}

void Ecriture::modifier(const QString& ressource, const QString& identifiant, const Json& corps,
                        const QString& libelle_) {
    const std::optional<Json> lu = miroir.lire(ressource, identifiant);
    const Json existante = lu && lu->is_object() ? *lu : Json::object();
    Json envoi = corps.is_object() ? corps : Json::object();
    const QString version = valeurs::texte_ou_vide(existante, "updated_at");
    envoi["si_inchange_depuis"] = version.isEmpty() ? Json() : Json(json::utf8(version));
    api::envoi::Geste g;
    g.libelle = libelle_;
    g.methode = QStringLiteral("PATCH");
    g.url = PREFIXE + ressource + QLatin1Char('/') + identifiant + QLatin1Char('/');
    g.corps = envoi;
    g.identifiant = identifiant;
    g.ressource = ressource;
    g.objet = identifiant;
    const api::envoi::Resultat resultat = api::envoi::poser(client, file, g);
    if (resultat.envoye && est_un_enregistrement(resultat.charge)) {
        miroir.poser(ressource, std::vector<Json>{*resultat.charge});
        return;
    }
    ++differes;
    envoi.erase("si_inchange_depuis");
    Json ligne = superposer(superposer(existante, envoi), _libelles(envoi));
    ligne["id"] = json::utf8(identifiant);
    ligne["_local"] = true;
    miroir.poser(ressource, std::vector<Json>{ligne}, true);
}

void Ecriture::retirer(const QString& ressource, const QString& identifiant, const QString& libelle_) {
    api::envoi::Geste g;
    g.libelle = libelle_;
    g.methode = QStringLiteral("DELETE");
    g.url = PREFIXE + ressource + QLatin1Char('/') + identifiant + QLatin1Char('/');
    g.corps = Json::object();
    g.identifiant = QStringLiteral("suppr:") + identifiant;
    g.ressource = ressource;
    g.objet = identifiant;
    const api::envoi::Resultat resultat = api::envoi::poser(client, file, g);
    if (!resultat.envoye) ++differes;
    miroir.retirer(ressource, {identifiant});
}

// ---- the page: opening ----

namespace {

QString sous_titre_du_cours(const Json& o) {
    QStringList morceaux;
    QString matiere = valeurs::texte_ou_vide(o, "matiere_nom");
    morceaux << (matiere.isEmpty() ? QStringLiteral("Cours") : matiere);
    morceaux << valeurs::texte_ou_vide(o, "classe_nom");
    morceaux << occurrences::hhmm(valeurs::champ(o, "heure_debut")) + TIRET +
                    occurrences::hhmm(valeurs::champ(o, "heure_fin"));
    morceaux << valeurs::texte_ou_vide(o, "enseignant_nom");
    morceaux << valeurs::texte_ou_vide(o, "salle");
    morceaux.removeAll(QString());
    return morceaux.join(SEPARATEUR);
}

QDate jour_de_la_page(const Json& occurrence, const std::optional<QDate>& jour) {
    if (!occurrence.is_null())
        if (const auto d = occurrences::jour_de(valeurs::champ(occurrence, "date"))) return *d;
    if (jour && jour->isValid()) return *jour;
    return QDate::currentDate();
}

QString titre_de_la_page(const Json& occurrence, const QDate& jour) {
    return (occurrence.is_object() ? QStringLiteral("Changer ce cours le ") : QStringLiteral("Ajouter un cours le ")) +
           date_longue(jour);
}

} // namespace

PageChangement::PageChangement(const Contexte& contexte, const Json& occurrence_, const std::optional<QDate>& jour_,
                               const QString& heure, const QString& classe_, QWidget* parent)
    : modale::Page(titre_de_la_page(occurrence_, jour_de_la_page(occurrence_, jour_)),
                   occurrence_.is_object()
                       ? sous_titre_du_cours(occurrence_)
                       : QStringLiteral("Un cours hors de la semaine type : un rattrapage, une séance de plus."),
                   parent, 1000),
      ecran(contexte), miroir(contexte.miroir), occurrence(occurrence_.is_object() ? occurrence_ : Json()) {
    jour = jour_de_la_page(occurrence, jour_);
    classe = occurrence.is_object() ? valeurs::texte_ou_vide(occurrence, "classe") : QString();
    if (classe.isEmpty()) classe = classe_;
    if (occurrence.is_object() && miroir)
        if (const QString id = valeurs::texte_ou_vide(occurrence, "creneau"); !id.isEmpty())
            creneau = miroir->lire(QStringLiteral("creneaux"), id);
    _heure_ajout = heure.isEmpty() ? QStringLiteral("08:00") : heure;

    std::optional<Json> ligne_classe;
    if (!classe.isEmpty() && miroir) ligne_classe = miroir->lire(QStringLiteral("classes"), classe);
    if (ligne_classe) ecole = valeurs::texte_ou_vide(*ligne_classe, "ecole");
    if (ecole.isEmpty() && occurrence.is_object()) ecole = valeurs::texte_ou_vide(occurrence, "ecole");
    if (ecole.isEmpty() && ecran.client) ecole = ecran.client->ecole;
    if (ligne_classe && !valeurs::texte_ou_vide(*ligne_classe, "annee_scolaire").isEmpty())
        annees_du_cours = QStringList{valeurs::texte_ou_vide(*ligne_classe, "annee_scolaire")};
    else if (ecran.client)
        annees_du_cours = annees::ids(*ecran.client);
    const QStringList annees = annees_du_cours.value_or(QStringList());

    if (miroir) {
        creneaux_ecole = miroir->lister(QStringLiteral("creneaux"), ecole, Json(), {}, std::nullopt, annees);
        QSet<QString> classes;
        for (const Json& c : creneaux_ecole) classes.insert(valeurs::texte_ou_vide(c, "classe"));
        for (const Json& c : miroir->lister(QStringLiteral("classes"), ecole, Json(), {}, std::nullopt, annees))
            classes.insert(valeurs::texte_ou_vide(c, "id"));
        for (Json& c : miroir->lister(QStringLiteral("changements-edt")))
            if (classes.contains(valeurs::texte_ou_vide(c, "classe"))) changements_ecole.push_back(std::move(c));
        enseignants = miroir->lister(QStringLiteral("enseignants"), ecole, Json(), QStringLiteral("nom_complet"),
                                     std::nullopt, annees);
    }

    const Json& changement = valeurs::champ(occurrence, "changement");
    if (occurrence.is_object() && changement.is_object() && !changement.empty())
        _montrer_le_changement(changement);
    else
        _construire_les_scenarios(!occurrence.is_object());
}

std::vector<Json> PageChangement::_groupe_de(const Json& changement) const {
    const QString groupe = valeurs::texte_ou_vide(changement, "groupe");
    if (groupe.isEmpty()) return {changement};
    std::vector<Json> lignes;
    for (const Json& c : changements_ecole)
        if (valeurs::texte_ou_vide(c, "groupe") == groupe) lignes.push_back(c);
    if (lignes.empty()) return {changement};
    return lignes;
}

void PageChangement::_montrer_le_changement(const Json& changement) {
    auto [cadre, disposition] = _cadre(QStringLiteral("Ce cours est déjà changé ce jour-là"));
    QString phrase = occurrences::description(occurrence);
    if (phrase.isEmpty()) phrase = QStringLiteral("Changement");
    auto* quoi = new QLabel(phrase, cadre);
    quoi->setWordWrap(true);
    disposition->addWidget(quoi);

    groupe_montre = _groupe_de(changement);
    QStringList details;
    QString scenario_ = valeurs::texte_ou_vide(changement, "scenario_libelle");
    if (scenario_.isEmpty()) scenario_ = libelle(SCENARIOS(), valeurs::texte_ou_vide(changement, "scenario"));
    details << scenario_;
    if (const QString motif = valeurs::texte_ou_vide(changement, "motif"); !motif.isEmpty())
        details << QStringLiteral("motif : ") + motif;
    if (valeurs::champ(changement, "_local") == Json(true)) details << QStringLiteral("gardé sur ce poste, à envoyer");
    if (groupe_montre.size() > 1)
        details << QString::number(groupe_montre.size()) + QStringLiteral(" lignes liées (retirées ensemble)");
    details.removeAll(QString());
    auto* detail = new QLabel(details.join(SEPARATEUR), cadre);
    detail->setProperty("role", QStringLiteral("discret"));
    detail->setWordWrap(true);
    disposition->addWidget(detail);
    auto* regle = new QLabel(QStringLiteral("Un seul changement par cours et par jour : pour le changer autrement, "
                                            "retirez d'abord celui-ci — le cours revient tel que la semaine le "
                                            "prévoit."),
                             cadre);
    regle->setProperty("role", QStringLiteral("discret"));
    regle->setWordWrap(true);
    disposition->addWidget(regle);
    corps->addWidget(cadre);

    apercu = new ApercuOccupation(this);
    corps->addWidget(apercu);
    corps->addStretch(1);
    _aide_du_jour(jour, occurrence);

    QPushButton* fermer = bouton(QStringLiteral("Fermer"));
    connect(fermer, &QPushButton::clicked, this, [this] { reject(); });
    bouton_retirer = bouton(QStringLiteral("Retirer ce changement"), QStringLiteral("danger"));
    connect(bouton_retirer, &QPushButton::clicked, this, [this] { retirer(groupe_montre); });
    _bouton_creneau();
}

void PageChangement::retirer(const std::vector<Json>& lignes, bool demander) {
    if (demander) {
        const QString question =
            QStringLiteral("Le cours reviendra tel que la semaine type le prévoit") +
            (lignes.size() > 1 ? QStringLiteral(" — et les autres lignes du même geste avec lui.") : QStringLiteral("."));
        if (!modale::confirmer(this, QStringLiteral("Retirer ce changement ?"), question, QStringLiteral("Retirer")))
            return;
    }
    if (!ecran.client || !ecran.file || !miroir) {
        dire(QStringLiteral("Ce poste n'a pas de file d'envoi : rien n'a été retiré."));
        return;
    }
    Ecriture ecriture(*ecran.client, *ecran.file, *miroir);
    for (const Json& ligne : lignes) {
        try {
            ecriture.retirer(QStringLiteral("changements-edt"), valeurs::texte_ou_vide(ligne, "id"), LIBELLE_RETRAIT);
        } catch (const ErreurApi& erreur) {
            dire(QStringLiteral("L'établissement a répondu : ") + ressource::_raison(erreur), QStringLiteral("erreur"));
            return;
        }
    }
    _finir(QStringLiteral("Changement retiré."), ecriture);
}

void PageChangement::_finir(const QString& message, const Ecriture& ecriture) {
    const bool differe = ecriture.differes != 0;
    Q_EMIT fait(differe ? HORS_LIGNE : message, differe);
    accept();
}

void PageChangement::_bouton_creneau() {
    if (!creneau) return;
    bouton_creneau =
        bouton(QStringLiteral("Modifier le créneau, toutes les semaines…"), QStringLiteral("discret"), true);
    const QString id = valeurs::texte_ou_vide(*creneau, "id");
    connect(bouton_creneau, &QPushButton::clicked, this, [this, id] { Q_EMIT modifier_le_creneau(id); });
}

// ---- the page: scenario view ----

void PageChangement::_construire_les_scenarios(bool ajout) {
    pile = new QStackedWidget(this);
    auto* rangee = new QHBoxLayout;
    rangee->setSpacing(6);
    const Paires choix = ajout ? Paires{{QStringLiteral("ajouter"), QStringLiteral("Ajouter un cours")}}
                               : SCENARIOS_DU_COURS();
    for (const auto& [cle, texte] : choix) {
        if (cle == QStringLiteral("a_partir") && !creneau) continue;
        auto* b = new QPushButton(texte, this);
        b->setCheckable(true);
        b->setProperty("role", QStringLiteral("discret"));
        const QString k = cle;
        connect(b, &QPushButton::clicked, this, [this, k] { choisir(k); });
        rangee->addWidget(b);
        scenarios.append({cle, b});
        QWidget* panneau = _panneau(cle);
        panneaux.insert(cle, panneau);
        pile->addWidget(panneau);
    }
    rangee->addStretch(1);
    if (!ajout)
        corps->addLayout(rangee);
    else {
        // The single button of an addition is never shown.
        auto* cache = new QWidget(this);
        cache->setLayout(rangee);
        cache->hide();
    }
    corps->addWidget(pile);
    titre_apercu = new QLabel(QString(), this);
    titre_apercu->setObjectName(QStringLiteral("TitreCarte"));
    corps->addWidget(titre_apercu);
    apercu = new ApercuOccupation(this);
    corps->addWidget(apercu);
    conflits_texte = new QLabel(QString(), this);
    conflits_texte->setProperty("role", QStringLiteral("erreur"));
    conflits_texte->setWordWrap(true);
    conflits_texte->hide();
    corps->addWidget(conflits_texte);
    corps->addStretch(1);
    conflits.clear();

    QPushButton* annuler = bouton(QStringLiteral("Annuler"));
    connect(annuler, &QPushButton::clicked, this, [this] { reject(); });
    bouton_enregistrer = bouton(QStringLiteral("Enregistrer"), QStringLiteral("principal"));
    connect(bouton_enregistrer, &QPushButton::clicked, this, [this] { enregistrer(); });
    _bouton_creneau();
    if (!scenarios.isEmpty()) choisir(scenarios.front().first);
}

void PageChangement::choisir(const QString& cle) {
    scenario = cle;
    for (const auto& [k, b] : scenarios) {
        b->setChecked(k == cle);
        b->setProperty("role", k == cle ? QStringLiteral("principal") : QStringLiteral("discret"));
        repolir(b);
    }
    if (QWidget* panneau = panneaux.value(cle)) {
        pile->setCurrentWidget(panneau);
        pile->setFixedHeight(panneau->sizeHint().height());
    }
    dire(QString());
    actualiser();
}

QWidget* PageChangement::_panneau(const QString& cle) {
    if (cle == QStringLiteral("annuler")) return _panneau_annuler();
    if (cle == QStringLiteral("remplacer")) return _panneau_remplacer();
    // The other scenarios come with the saving of new changes: a panel that says so.
    auto [panneau, grille] = _grille();
    auto* texte = new QLabel(QStringLiteral("Ce scénario s'enregistrera depuis une prochaine version du poste."),
                             panneau);
    texte->setProperty("role", QStringLiteral("discret"));
    texte->setWordWrap(true);
    grille->addWidget(texte, 0, 0);
    return panneau;
}

QWidget* PageChangement::_panneau_annuler() {
    auto [panneau, grille] = _grille();
    motif_annuler = _motif();
    _champ(grille, 0, 0, QStringLiteral("Motif — ce que les familles et l'enseignant liront"), motif_annuler);
    return panneau;
}

QWidget* PageChangement::_panneau_remplacer() {
    auto [panneau, grille] = _grille();
    liste_remplacants = new QListWidget(panneau);
    liste_remplacants->setMinimumHeight(150);
    connect(liste_remplacants, &QListWidget::currentItemChanged, this, [this] { actualiser(); });
    _champ(grille, 0, 0, QStringLiteral("Qui le remplace — les enseignants libres à ce moment-là d'abord"),
           liste_remplacants);
    motif_remplacer = _motif();
    _champ(grille, 1, 0, QStringLiteral("Motif"), motif_remplacer);
    _remplir_remplacants();
    return panneau;
}

void PageChangement::_remplir_remplacants() {
    liste_remplacants->clear();
    const Json cours = occurrence.is_object() ? occurrence : Json::object();
    const std::optional<QString> sauf =
        creneau ? std::optional<QString>(valeurs::texte_ou_vide(*creneau, "id")) : std::nullopt;
    const occurrences::Lignes du_jour = occurrences::occupations_du_jour(creneaux_ecole, changements_ecole, jour, sauf);
    std::vector<std::pair<Json, QStringList>> libres, pris;
    for (const Json& e : enseignants) {
        const QString id = valeurs::texte_ou_vide(e, "id");
        QStringList classes;
        for (const Json& o : du_jour)
            if (valeurs::texte_ou_vide(o, "enseignant") == id &&
                occurrences::se_chevauchent(valeurs::champ(o, "heure_debut"), valeurs::champ(o, "heure_fin"),
                                            valeurs::champ(cours, "heure_debut"), valeurs::champ(cours, "heure_fin"))) {
                QString nom = valeurs::texte_ou_vide(o, "classe_nom");
                if (nom.isEmpty()) nom = valeurs::texte_ou_vide(o, "classe");
                if (!classes.contains(nom)) classes << nom;
            }
        (classes.isEmpty() ? libres : pris).emplace_back(e, classes);
    }
    for (const auto& [e, classes] : libres) {
        auto* item = new QListWidgetItem(valeurs::texte_ou_vide(e, "nom_complet") + QStringLiteral("  —  libre"));
        item->setData(Qt::UserRole, valeurs::texte_ou_vide(e, "id"));
        liste_remplacants->addItem(item);
    }
    for (const auto& [e, classes] : pris) {
        auto* item = new QListWidgetItem(valeurs::texte_ou_vide(e, "nom_complet") + QStringLiteral("  —  en ") +
                                         classes.join(QStringLiteral(", ")));
        item->setData(Qt::UserRole, valeurs::texte_ou_vide(e, "id"));
        item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        liste_remplacants->addItem(item);
    }
}

std::vector<Json> PageChangement::_matieres() const {
    if (!miroir) return {};
    std::vector<Json> toutes = miroir->lister(QStringLiteral("matieres"), {}, Json(), QStringLiteral("nom"));
    std::optional<Json> ligne;
    if (!classe.isEmpty()) ligne = miroir->lire(QStringLiteral("classes"), classe);
    const QString niveau = ligne ? valeurs::texte_ou_vide(*ligne, "niveau") : QString();
    if (niveau.isEmpty()) return toutes;
    QSet<QString> du_niveau;
    for (const Json& l :
         miroir->lister(QStringLiteral("matieres-niveau"), {}, Json{{"niveau", json::utf8(niveau)}}))
        du_niveau.insert(valeurs::texte_ou_vide(l, "matiere"));
    std::vector<Json> gardees;
    for (const Json& m : toutes)
        if (du_niveau.contains(valeurs::texte_ou_vide(m, "id"))) gardees.push_back(m);
    return gardees.empty() ? toutes : gardees;
}

void PageChangement::actualiser() {
    // Still being built: the overlap label or the chosen scenario does not exist yet.
    if (!conflits_texte || scenario.isEmpty()) return;
    ++actualisations;
    conflits.clear();
    Json cours = occurrence.is_object() ? occurrence : Json::object();
    if (scenario == QStringLiteral("remplacer") && liste_remplacants && liste_remplacants->currentItem())
        cours["enseignant"] = json::utf8(liste_remplacants->currentItem()->data(Qt::UserRole).toString());
    _aide_du_jour(jour, cours);
    QStringList messages;
    for (const auto& [cle, message] : conflits) messages << message;
    conflits_texte->setText(messages.join(QLatin1Char('\n')));
    conflits_texte->setVisible(!conflits.empty());
}

void PageChangement::_aide_du_jour(const QDate& jour_, const Json& cours) {
    if (!apercu) return;
    const occurrences::Lignes du_jour = occurrences::occupations_du_jour(creneaux_ecole, changements_ecole, jour_);
    QString classe_ = valeurs::texte_ou_vide(cours, "classe");
    if (classe_.isEmpty()) classe_ = classe;
    Json noms = Json::object();
    noms["classe"] = valeurs::champ(cours, "classe_nom");
    noms["enseignant"] = valeurs::champ(cours, "enseignant_nom");
    const QString cle = occurrences::nom_du_jour(jour_).isEmpty() ? QStringLiteral("dimanche")
                                                                 : occurrences::nom_du_jour(jour_);
    const QString longue = date_longue(jour_);
    Json propose;
    const bool rien_de_propose =
        occurrence.is_object() && (scenario.isEmpty() || scenario == QStringLiteral("annuler"));
    if (!rien_de_propose)
        propose = Json{{"jour", json::utf8(cle)},
                       {"heure_debut", valeurs::champ(cours, "heure_debut")},
                       {"heure_fin", valeurs::champ(cours, "heure_fin")}};
    std::vector<Json> occupations;
    for (Json o : du_jour) {
        o["jour"] = json::utf8(cle);
        occupations.push_back(std::move(o));
    }
    apercu->poser({{cle, capitaliser(longue.left(1)) + longue.mid(1)}},
                  _occupations_en_pistes(occupations, classe_, valeurs::texte_ou_vide(cours, "enseignant"),
                                         valeurs::texte_ou_vide(cours, "salle").trimmed(), noms),
                  propose, !conflits.empty());
    if (titre_apercu) titre_apercu->setText(QStringLiteral("Ce qui est pris le ") + longue);
}

void PageChangement::enregistrer() {
    // Saving a new change comes with the other scenarios' rows.
    dire(QStringLiteral("L'enregistrement d'un nouveau changement n'est pas encore possible sur ce poste."),
         QStringLiteral("info"));
}

// ---- field builders ----

std::pair<QWidget*, QGridLayout*> PageChangement::_grille() {
    auto* panneau = new QWidget;
    auto* grille = new QGridLayout(panneau);
    grille->setContentsMargins(0, 0, 0, 0);
    grille->setHorizontalSpacing(16);
    grille->setVerticalSpacing(6);
    return {panneau, grille};
}

void PageChangement::_champ(QGridLayout* grille, int rang, int colonne, const QString& libelle_, QWidget* widget,
                            int etendue) {
    auto* etiquette = new QLabel(libelle_);
    etiquette->setProperty("role", QStringLiteral("discret"));
    grille->addWidget(etiquette, 2 * rang, colonne, 1, etendue);
    grille->addWidget(widget, 2 * rang + 1, colonne, 1, etendue);
}

QLineEdit* PageChangement::_motif() {
    auto* champ = new QLineEdit;
    champ->setPlaceholderText(QStringLiteral("« M. Diallo en formation », « examen blanc »… (facultatif)"));
    champ->setMaxLength(200);
    return champ;
}

QDateEdit* PageChangement::_date(const QDate& jour_) {
    auto* champ = new QDateEdit;
    champ->setCalendarPopup(true);
    champ->setDisplayFormat(QStringLiteral("dddd dd/MM/yyyy"));
    champ->setDate(_qdate(jour_));
    connect(champ, &QDateEdit::dateChanged, this, [this] { actualiser(); });
    return champ;
}

QTimeEdit* PageChangement::_heure(const Json& valeur) {
    auto* champ = new QTimeEdit;
    champ->setDisplayFormat(QStringLiteral("HH:mm"));
    champ->setTime(_qtime(valeur));
    connect(champ, &QTimeEdit::timeChanged, this, [this] { actualiser(); });
    return champ;
}

namespace {

void remplir_le_choix(selecteur::Selecteur* choix, const std::vector<Json>& lignes, const char* cle_nom,
                      const QString& valeur) {
    choix->addItem(QStringLiteral("—"), QString());
    for (const Json& l : lignes) {
        const QString id = valeurs::texte_ou_vide(l, "id");
        QString nom = valeurs::texte_ou_vide(l, cle_nom);
        choix->addItem(nom.isEmpty() ? id : nom, id);
    }
    if (!valeur.isEmpty()) choix->setCurrentIndex(std::max(0, choix->findData(valeur)));
}

} // namespace

selecteur::Selecteur* PageChangement::_choix_matiere(const QString& valeur) {
    auto* choix = new selecteur::Selecteur(nullptr, QStringLiteral("Matière…"));
    remplir_le_choix(choix, _matieres(), "nom", valeur);
    connect(choix, &QComboBox::currentIndexChanged, this, [this] { actualiser(); });
    return choix;
}

selecteur::Selecteur* PageChangement::_choix_enseignant(const QString& valeur) {
    auto* choix = new selecteur::Selecteur(nullptr, QStringLiteral("Enseignant…"));
    remplir_le_choix(choix, enseignants, "nom_complet", valeur);
    connect(choix, &QComboBox::currentIndexChanged, this, [this] { actualiser(); });
    return choix;
}

QLineEdit* PageChangement::_salle(const QString& valeur) {
    auto* champ = new QLineEdit;
    champ->setText(valeur);
    champ->setPlaceholderText(QStringLiteral("Comme prévu"));
    connect(champ, &QLineEdit::textChanged, this, [this] { actualiser(); });
    return champ;
}

} // namespace emploi_souple
