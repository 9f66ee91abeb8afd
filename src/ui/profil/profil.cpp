#include "ui/profil/profil.h"

#include "ui/profil/profil_pages.h"

#include "api/capacites.h"
#include "api/client.h"
#include "api/enseignant.h"
#include "catalogue/ressources.h"
#include "socle/erreurs.h"
#include "socle/identite.h"
#include "socle/valeurs.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "stockage/config.h"
#include "stockage/journal.h"
#include "stockage/verrou.h"

#include <QClipboard>
#include <QDate>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace ui::profil {

namespace {

const QString TIRET = QStringLiteral("—");

// The folder and its missing parents, user only; an existing one is no error. Throws Erreur
// when it cannot be made.
void creer_dossier_prive(const QString& chemin) {
    QDir dossier(chemin);
    if (!dossier.exists() && !QDir().mkpath(chemin))
        throw Erreur(QStringLiteral("Le dossier du journal n'a pas pu être créé : ") + chemin);
    QFile::setPermissions(chemin, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace

QString libelle_de_fonction(const QString& code) {
    static const QHash<QString, QString> libelles = {
        {QStringLiteral("instantane"), QStringLiteral("premier téléchargement d'un seul tenant")},
        {QStringLiteral("revocation_jwt"), QStringLiteral("révocation des sessions")},
        {QStringLiteral("emploi_du_temps"), QStringLiteral("emploi du temps")},
        {QStringLiteral("classes"), QStringLiteral("fiches des classes")},
        {QStringLiteral("direction"), QStringLiteral("tableau de bord de la direction")},
        {QStringLiteral("paiements_classe"), QStringLiteral("paiements par classe")},
        {QStringLiteral("paie"), QStringLiteral("paie")},
        {QStringLiteral("projection"), QStringLiteral("projection de la rentabilité")},
        {QStringLiteral("seances"), QStringLiteral("séances du cahier de textes")},
        {QStringLiteral("programmes"), QStringLiteral("programmes")},
        {QStringLiteral("notifications"), QStringLiteral("notifications")},
    };
    return libelles.value(code, code);
}

QStringList& AVIS_DISQUE() {
    static QStringList avis;
    return avis;
}

// ---- Card ----------------------------------------------------------------------------------

Bloc::Bloc(const QString& titre, QWidget* parent) : widgets::Carte(titre, parent) {
    // Never squeezed below its natural height: the screen scrolls instead.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

QLabel* Bloc::ajouter_texte(const QString& texte) {
    auto* ligne = new QLabel(texte);
    ligne->setTextFormat(Qt::PlainText);
    ligne->setProperty("role", QStringLiteral("discret"));
    ligne->setWordWrap(true);
    ligne->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ajouter(ligne);
    return ligne;
}

// ---- Time-stamps and advice ----------------------------------------------------------------

QString _quand(const QString& iso) {
    static const QRegularExpression forme(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}([T ]\d{2}:\d{2}(:\d{2}(\.\d{1,9})?)?(Z|[+-]\d{2}(:?\d{2})?)?)?$)"));
    const QString t = iso.trimmed();
    if (!forme.match(t).hasMatch()) return TIRET;
    QDateTime moment;
    if (t.size() == 10) {
        const QDate jour = QDate::fromString(t, Qt::ISODate);
        if (!jour.isValid()) return TIRET;
        moment = QDateTime(jour, QTime(0, 0));
    } else {
        QString normal = t;
        normal[10] = QLatin1Char('T');
        moment = QDateTime::fromString(normal, Qt::ISODateWithMs);
        if (!moment.isValid()) return TIRET;
    }
    return moment.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString _avis_disque() {
    QStringList& avis = AVIS_DISQUE();
    if (avis.isEmpty()) avis.append(verrou::avis_chiffrement_du_disque());
    return avis.front();
}

// ---- Construction --------------------------------------------------------------------------

EcranProfil::EcranProfil(api::client::ClientApi* client_, const capacites::Capacites* capacites_, cache::Cache* cache_,
                         QWidget* parent)
    : EcranMetier(TITRE, client_, capacites_, cache_, parent) {
    // « Mon compte »
    bloc_compte = new Bloc(QStringLiteral("Mon compte"));
    nom = bloc_compte->ajouter_texte(QString());
    ecoles = bloc_compte->ajouter_texte(QString());
    auto* rangee_compte = new QHBoxLayout;
    rangee_compte->setSpacing(8);
    bouton_coordonnees = new QPushButton(QStringLiteral("Mes coordonnées…"));
    bouton_mot_de_passe = new QPushButton(QStringLiteral("Changer mon mot de passe…"));
    connect(bouton_coordonnees, &QPushButton::clicked, this, [this] { _ouvrir_coordonnees(); });
    connect(bouton_mot_de_passe, &QPushButton::clicked, this, [this] { _ouvrir_mot_de_passe(); });
    rangee_compte->addWidget(bouton_coordonnees);
    rangee_compte->addWidget(bouton_mot_de_passe);
    rangee_compte->addStretch(1);
    bloc_compte->ajouter_rangee(rangee_compte);
    note_compte = bloc_compte->ajouter_texte(QString());
    const bool compte_servi = capacites && capacites->au_moins_revision(REVISION_COMPTE);
    bouton_coordonnees->setEnabled(compte_servi);
    bouton_mot_de_passe->setEnabled(compte_servi);
    note_compte->setText(compte_servi ? QString() : NOTE_COMPTE);
    note_compte->setVisible(!compte_servi);

    // « Ce poste »
    bloc_poste = new Bloc(QStringLiteral("Ce poste"));
    const config::Configuration configuration = config::charger();
    auto* rangee_poste = new QHBoxLayout;
    rangee_poste->setSpacing(18);
    champ_version = new widgets::ChampLu(QStringLiteral("Version"), identite::VERSION, true);
    champ_rattachement = new widgets::ChampLu(QStringLiteral("Rattaché à"), configuration.instance_url.isEmpty()
                                                                                ? QStringLiteral("aucune instance")
                                                                                : configuration.instance_url);
    rangee_poste->addWidget(champ_version);
    rangee_poste->addWidget(champ_rattachement, 1);
    bloc_poste->ajouter_rangee(rangee_poste);
    bouton_journal = new QPushButton(QStringLiteral("Ouvrir le journal"));
    bouton_journal->setProperty("role", QStringLiteral("discret"));
    bouton_journal->setToolTip(
        QStringLiteral("Le dossier où ce poste note ses défauts — à joindre à une demande d'aide"));
    connect(bouton_journal, &QPushButton::clicked, this, [this] { _ouvrir_le_journal(); });
    auto* rangee_journal = new QHBoxLayout;
    rangee_journal->addWidget(bouton_journal);
    rangee_journal->addStretch(1);
    bloc_poste->ajouter_rangee(rangee_journal);
    note_disque = bloc_poste->ajouter_texte(_avis_disque());

    // « Ce que sert votre établissement »: final from the capabilities read at the sign-in.
    bloc_instance = new Bloc(QStringLiteral("Ce que sert votre établissement"));
    const capacites::Capacites sans{};
    const capacites::Capacites& c = capacites ? *capacites : sans;
    ligne_version = bloc_instance->ajouter_texte(
        QStringLiteral("Version ") + (c.version_instance.isEmpty() ? QStringLiteral("inconnue") : c.version_instance) +
        QStringLiteral(" · API ") + c.version_api + QStringLiteral(" · révision ") + QString::number(c.revision));
    QStringList fonctions;
    for (const QString& code : c.fonctions) fonctions << libelle_de_fonction(code);
    std::sort(fonctions.begin(), fonctions.end(),
              [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    ligne_fonctions = bloc_instance->ajouter_texte(
        QStringLiteral("Fonctions : ") +
        (fonctions.isEmpty() ? QStringLiteral("aucune déclarée") : fonctions.join(QStringLiteral(", "))));

    // The sign-out and what it erases.
    bouton_deconnexion = entete->action(QStringLiteral("Se déconnecter"), QStringLiteral("danger"));
    connect(bouton_deconnexion, &QPushButton::clicked, this, [this] { _sur_deconnexion(); });
    avertissement = discret(QStringLiteral(
        "La déconnexion efface de ce poste les données gardées pour le mode hors ligne — noms d'élèves compris."));

    // « Envois refusés »
    bloc_refus = new Bloc(QStringLiteral("Envois refusés"));
    note_refus = bloc_refus->ajouter_texte(QStringLiteral(
        "L'établissement a refusé ces envois ; ils ne seront pas réessayés et n'ont pas été enregistrés. Il faut les "
        "ressaisir — ou annuler sur le papier ce qui a déjà été remis."));
    bouton_refus = new QPushButton(QStringLiteral("J'ai lu, effacer cette liste"));
    bouton_refus->setProperty("role", QStringLiteral("discret"));
    connect(bouton_refus, &QPushButton::clicked, this, [this] { _oublier_refus(); });
    bloc_refus->ajouter(bouton_refus);
    bloc_refus->hide();

    // « Mes appareils »
    bloc_appareils = new Bloc(QStringLiteral("Mes appareils"));
    note_appareils = bloc_appareils->ajouter_texte(QString());
    bouton_tout = new QPushButton(QStringLiteral("Tout déconnecter"));
    bouton_tout->setProperty("role", QStringLiteral("danger"));
    connect(bouton_tout, &QPushButton::clicked, this, [this] { _retirer_appareil(std::nullopt); });
    bloc_appareils->ajouter(bouton_tout);

    _construire_agenda();

    corps->setSpacing(12);
    corps->addWidget(bloc_refus);
    corps->addWidget(bloc_compte);
    if (bloc_agenda) corps->addWidget(bloc_agenda);
    corps->addWidget(bloc_poste);
    corps->addWidget(bloc_appareils);
    corps->addWidget(bloc_instance);
    corps->addWidget(avertissement);
    corps->addStretch(1);
    ordonner_les_tabulations();
}

void EcranProfil::ordonner_les_tabulations() {
    QList<QWidget*> ordre = {bouton_deconnexion, bouton_refus, bouton_coordonnees, bouton_mot_de_passe};
    if (bloc_agenda) {
        for (QPushButton* b : boutons_liens_agenda) ordre.append(b);
        ordre << adresse_agenda << bouton_copier_agenda << bouton_creer_agenda << bouton_regenerer_agenda
              << bouton_revoquer_agenda;
    }
    ordre.append(bouton_journal);
    for (QWidget* ligne : lignes_appareils)
        for (QPushButton* b : ligne->findChildren<QPushButton*>()) ordre.append(b);
    ordre.append(bouton_tout);
    for (qsizetype i = 1; i < ordre.size(); ++i) QWidget::setTabOrder(ordre[i - 1], ordre[i]);
}

QAbstractButton* EcranProfil::bouton(page::Bouton quoi) const {
    return quoi == page::Bouton::principal ? bouton_deconnexion : nullptr;
}

// ---- Load ----------------------------------------------------------------------------------

void EcranProfil::peupler(const ecran::Demande&) {
    _montrer_refus();
    const auto [compte, provenance] = api::enseignant::qui_suis_je(*client, cache);
    Q_EMIT reseau(provenance.en_ligne(), provenance.libelle(*horloge));
    QStringList ligne;
    if (!compte.nom_complet.isEmpty()) ligne << compte.nom_complet;
    if (!compte.role.isEmpty()) ligne << compte.role;
    nom->setText(ligne.join(QStringLiteral(" · ")));
    const QStringList noms = compte.noms_ecoles();
    ecoles->setText(QStringLiteral("Écoles : ") +
                    (noms.isEmpty() ? QStringLiteral("aucune affectation") : noms.join(QStringLiteral(", "))));
    _coordonnees = _lire_les_coordonnees();
    _montrer_agenda();
    _montrer_appareils();
}

std::pair<QString, QString> EcranProfil::_lire_les_coordonnees() {
    Json charge;
    try {
        charge = api::enseignant::_lire(*client, cache, QStringLiteral("/moi/")).first;
    } catch (const HorsLigne&) {
        return {};
    } catch (const ErreurApi&) {
        return {};
    }
    const Json& utilisateur = valeurs::objet_ou_vide(valeurs::champ(valeurs::objet_ou_vide(charge), "utilisateur"));
    return {valeurs::texte_ou_vide(utilisateur, "telephone"), valeurs::texte_ou_vide(utilisateur, "email")};
}

// ---- Account pages -------------------------------------------------------------------------

void EcranProfil::_ouvrir_mot_de_passe() {
    auto* page = new PageMotDePasse(client, this);
    connect(page, &PageMotDePasse::accepted, this, [this] { dire(MOT_DE_PASSE_CHANGE, QStringLiteral("info")); });
    page->open();
}

void EcranProfil::_ouvrir_coordonnees() {
    auto* page = new PageCoordonnees(client, _coordonnees.first, _coordonnees.second, this);
    connect(page, &PageCoordonnees::accepted, this, [this] { _apres_coordonnees(); });
    page->open();
}

void EcranProfil::_apres_coordonnees() {
    // The reload shows its own banner while it runs: the confirmation is said once it ended, so
    // that it is the last word.
    invalider();
    charger();
    if (servi) dire(COORDONNEES_ENREGISTREES, QStringLiteral("info"));
}

// ---- Log folder ----------------------------------------------------------------------------

void EcranProfil::_ouvrir_le_journal() {
    const QString dossier = journal::dossier_du_journal();
    creer_dossier_prive(dossier);
    QDesktopServices::openUrl(QUrl::fromLocalFile(dossier));
}

// ---- Refused writes ------------------------------------------------------------------------

namespace {

// The pupils a write names, by their identifier: the names its own copy of the lines carries (the
// grade grid's lines, the roll call's copy).
QHash<QString, QString> noms_des_eleves(const Json& corps) {
    QHash<QString, QString> noms;
    for (const auto& [cle, valeur] : valeurs::objet_ou_vide(corps).items()) {
        if (!valeur.is_array()) continue;
        for (const Json& l : valeur)
            if (const QString nom = valeurs::texte_ou_vide(l, "nom_complet"); !nom.isEmpty())
                noms.insert(valeurs::texte_ou_vide(l, "eleve"), nom);
    }
    return noms;
}

// A mark or a roll call, each pupil's line by his name: the marks sent (« absent », the
// appreciation beside), or the day and the pupils not present with the count of the others. Empty
// for any other body.
QString saisie_des_eleves(const Json& corps) {
    const QHash<QString, QString> noms = noms_des_eleves(corps);
    if (noms.isEmpty()) return QString();
    const auto nom = [&](const Json& l) {
        const QString id = valeurs::texte_ou_vide(l, "eleve");
        return noms.value(id, id);
    };
    QStringList dits;
    const Json& notes = valeurs::champ(corps, "notes");
    if (notes.is_array()) {
        for (const Json& n : notes) {
            const QString valeur = valeurs::texte_ou_vide(n, "valeur");
            QString dit = valeurs::champ(n, "absent") == true ? QStringLiteral("absent")
                          : valeur.isEmpty()                  ? QStringLiteral("sans note")
                                                              : valeur;
            if (const QString a = valeurs::texte_ou_vide(n, "appreciation"); !a.isEmpty())
                dit += QStringLiteral(" (") + a + QLatin1Char(')');
            dits << nom(n) + QStringLiteral(" : ") + dit;
        }
        return dits.join(QStringLiteral(" · "));
    }
    const Json& lignes = valeurs::champ(corps, "lignes");
    if (!lignes.is_array()) return QString();
    if (const QDate jour = QDate::fromString(valeurs::texte_ou_vide(corps, "date"), Qt::ISODate); jour.isValid())
        dits << QStringLiteral("Jour : ") + jour.toString(QStringLiteral("dd/MM/yyyy"));
    int presents = 0;
    for (const Json& l : lignes) {
        const QString statut = valeurs::texte_ou_vide(l, "statut");
        if (statut == QLatin1String("retard"))
            dits << nom(l) + QStringLiteral(" : Retard");
        else if (statut == QLatin1String("absent"))
            dits << nom(l) + QStringLiteral(" : Absent");
        else
            ++presents;
    }
    if (presents > 0)
        dits << QString::number(presents) + (presents > 1 ? QStringLiteral(" présents") : QStringLiteral(" présent"));
    return dits.join(QStringLiteral(" · "));
}

// What was typed in a refused write, in words: a mark or a roll call by its pupils' names; else each
// field of its body but the stamps the road adds, « champ : valeur », joined by « · ». A write of a resource of the
// catalogue says its fields as its form names them, a choice by its label and a date as it was typed, and leaves out
// the keys nobody typed (its identifier, its client reference, the version it replaces).
QString saisie_du_refus(const attente::Rejet& rejet) {
    const ressources::Ressource* ressource = rejet.ressource.isEmpty() ? nullptr : ressources::trouver(rejet.ressource);
    if (const QString eleves = ressource ? QString() : saisie_des_eleves(rejet.corps); !eleves.isEmpty()) return eleves;
    QStringList champs;
    for (const auto& [cle, valeur] : valeurs::objet_ou_vide(rejet.corps).items()) {
        if (cle == "fait_le" || cle == "ecole") continue;
        QString nom = json::qstring(cle);
        QString texte = valeur.is_string() ? valeurs::texte(valeur) : QString::fromStdString(json::compact(valeur));
        if (ressource) {
            if (cle == "id" || cle == "reference_client" || cle == "si_inchange_depuis") continue;
            const QString code = nom;
            for (const ressources::Champ& champ : ressource->champs) {
                if (champ.cle != code) continue;
                nom = champ.libelle;
                for (const auto& [choix, libelle] : champ.choix)
                    if (champ.type == QLatin1String("choix") && choix == texte) texte = libelle;
                if (const QDate jour = QDate::fromString(texte, Qt::ISODate);
                    champ.type == QLatin1String("date") && jour.isValid())
                    texte = jour.toString(QStringLiteral("dd/MM/yyyy"));
            }
            for (const auto& [colonne, entete] : ressource->colonnes)
                if (nom == code && colonne == code) nom = entete;
        }
        champs << nom + QStringLiteral(" : ") + texte;
    }
    return champs.join(QStringLiteral(" · "));
}

}  // namespace

void EcranProfil::_montrer_refus() {
    for (QLabel* ligne : lignes_refus) {
        bloc_refus->corps->removeWidget(ligne);
        ligne->hide();
        ligne->deleteLater();
    }
    lignes_refus.clear();
    for (const GestesDuRefus& g : std::as_const(gestes_refus)) {
        bloc_refus->corps->removeWidget(g.rangee);
        g.rangee->hide();
        g.rangee->deleteLater();
    }
    gestes_refus.clear();
    const std::vector<attente::Rejet> rejets = file ? file->rejets() : std::vector<attente::Rejet>{};
    if (rejets.empty()) {
        bloc_refus->hide();
        return;
    }
    int position = bloc_refus->corps->indexOf(bouton_refus);
    for (const attente::Rejet& rejet : rejets) {
        const QString quand = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(rejet.le * 1000.0))
                                  .toLocalTime()
                                  .toString(QStringLiteral("dd/MM HH:mm"));
        auto* ligne = widgets::texte_riche(new QLabel, QStringLiteral("<b>{libelle}</b> — {quand}<br>{raison}"),
                                           {{QStringLiteral("libelle"), rejet.libelle},
                                            {QStringLiteral("quand"), quand},
                                            {QStringLiteral("raison"), rejet.raison}});
        ligne->setWordWrap(true);
        ligne->setTextInteractionFlags(Qt::TextSelectableByMouse);
        bloc_refus->corps->insertWidget(position++, ligne);
        lignes_refus.append(ligne);

        auto* rangee = new QWidget;
        auto* disposition = new QHBoxLayout(rangee);
        disposition->setContentsMargins(0, 0, 0, 0);
        const QString tape = saisie_du_refus(rejet);
        auto* saisie = new QLabel(tape.isEmpty() ? QString() : QStringLiteral("Saisi : ") + tape);
        saisie->setTextFormat(Qt::PlainText);
        saisie->setWordWrap(true);
        saisie->setTextInteractionFlags(Qt::TextSelectableByMouse);
        disposition->addWidget(saisie, 1);
        const auto bouton = [&](const QString& texte) {
            auto* b = new QPushButton(texte);
            b->setProperty("role", QStringLiteral("discret"));
            disposition->addWidget(b);
            return b;
        };
        GestesDuRefus g{rangee, saisie, bouton(QStringLiteral("Copier")), nullptr, nullptr};
        // The whole refusal as text: what it was, why it was refused, and what was typed.
        const QString copie = rejet.libelle + QStringLiteral(" — ") + quand + QLatin1Char('\n') + rejet.raison +
                              (tape.isEmpty() ? QString() : QLatin1Char('\n') + QStringLiteral("Saisi : ") + tape);
        connect(g.copier, &QPushButton::clicked, this, [this, copie] {
            QGuiApplication::clipboard()->setText(copie);
            dire(QStringLiteral("Le refus et ce qui était saisi sont copiés."), QStringLiteral("info"));
        });
        if (!rejet.ressource.isEmpty()) {
            g.ouvrir = bouton(QStringLiteral("Ouvrir"));
            const QString ressource = rejet.ressource;
            connect(g.ouvrir, &QPushButton::clicked, this,
                    [this, ressource] { Q_EMIT ouvrir_ressource(ressource, QVariantMap()); });
        }
        g.laisser = bouton(QStringLiteral("Laisser"));
        const QString identifiant = rejet.identifiant;
        connect(g.laisser, &QPushButton::clicked, this, [this, identifiant] {
            if (file) file->changer_rejet(identifiant, nullptr);
            // Laid out again once this click is over: its button goes with its row.
            QTimer::singleShot(0, this, [this] { _montrer_refus(); });
            Q_EMIT file_changee();
        });
        bloc_refus->corps->insertWidget(position++, rangee);
        gestes_refus.append(g);
    }
    bloc_refus->show();
}

void EcranProfil::_oublier_refus() {
    if (file) file->oublier_rejets();
    _montrer_refus();
    Q_EMIT file_changee();
}

// ---- Sign-out ------------------------------------------------------------------------------

void EcranProfil::_sur_deconnexion() {
    if (cache) cache->vider();
    Q_EMIT deconnexion();
}

}  // namespace ui::profil
