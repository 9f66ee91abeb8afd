// CTest label: rien_en_vol
// A write in flight is never lost nor doubled: a program writes through the write road to the
// demo instance while the instance is silent (stopped by SIGSTOP), or while its answers are cut
// after it applied the write; the program is ended by SIGKILL or SIGTERM before any answer. The
// write is in the queue on disk; the replay that follows sends it once, and the instance, which
// recognises a write it already applied by the write's name, holds it once. The writes are those
// a person makes on the workstation: a payment received, a mark of the grade grid, a roll call
// closed, and subjects created (one the server numbers, one with an identifier drawn here).
#include "api/client.h"
#include "api/enseignant.h"
#include "api/enseignant_notes.h"
#include "api/envoi.h"
#include "soutien/enfant.h"
#include "soutien/geste_de_paiement.h"
#include "soutien/instance_demo.h"
#include "soutien/jours_de_classe.h"
#include "soutien/lignes_de_l_instance.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/config.h"
#include "synchro/synchro.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QUuid>

#include <csignal>
#include <functional>

namespace {

using namespace api::enseignant;

const QString COMPTE = QStringLiteral("127.0.0.1|demo");

QString texte(const Json& ligne, const char* cle) { return valeurs::texte_ou_vide(ligne, cle); }

double nombre(const Json& v) {
    if (v.is_number()) return v.get<double>();
    return v.is_string() ? json::chaine(v).toDouble() : -1.0;
}

// A gesture as the queue's file of the test carries it from the parent to the child.
Json en_objet(const api::envoi::Geste& g) {
    return Json{{"libelle", json::utf8(g.libelle)},
                {"methode", json::utf8(g.methode)},
                {"url", json::utf8(g.url)},
                {"corps", g.corps},
                {"identifiant", json::utf8(g.identifiant)},
                {"ressource", json::utf8(g.ressource)},
                {"objet", json::utf8(g.objet)},
                {"creation", g.creation}};
}

api::envoi::Geste depuis(const Json& o) {
    api::envoi::Geste g;
    g.libelle = texte(o, "libelle");
    g.methode = texte(o, "methode");
    g.url = texte(o, "url");
    g.corps = o.value("corps", Json::object());
    g.identifiant = texte(o, "identifiant");
    g.ressource = texte(o, "ressource");
    g.objet = texte(o, "objet");
    g.creation = o.value("creation", false);
    return g;
}

// The child: the one write it reads from `--geste` through the road, signed in with the token it
// is given; then it waits to be ended. `--fait` names a file it writes once the road gave its
// verdict.
SCENARIO_ENFANT(ecrire_en_vol) {
    QCoreApplication application(argc, argv);
    const QString racine = soutien::argument(argc, argv, QStringLiteral("racine"));
    api::client::ClientApi client(racine, api::client::Jetons(soutien::argument(argc, argv, QStringLiteral("jeton"))));
    // A silent server keeps the road waiting until the program is ended: its verdict never comes
    // before the cut, so the write is in the queue only if it was put there before it left.
    client.poser_delais(api::client::Delais{.connexion = 3600, .lecture = 3600, .ecriture = 3600, .attente = 3600});
    attente::FileDattente file(soutien::argument(argc, argv, QStringLiteral("dossier")), COMPTE);
    const std::optional<Json> geste =
        json::lire(soutien::lire_fichier(soutien::argument(argc, argv, QStringLiteral("geste"))).toUtf8());
    if (!geste || !geste->is_object()) return 5;
    try {
        api::envoi::poser(client, file, depuis(*geste));
    } catch (const std::exception&) {
        return 3;
    }
    QFile fait(soutien::argument(argc, argv, QStringLiteral("fait")));
    if (!fait.open(QIODevice::WriteOnly)) return 4;
    fait.close();
    for (;;) QThread::msleep(50);
}

// One write of the table: what the workstation hands the road, the account that makes it, and
// what the server must hold once it is through (checked after the cut and after the replay).
struct Ecriture {
    api::envoi::Geste geste{};
    QString identifiant{};
    QString mot_de_passe{};
    std::function<void()> verifier{};
};

int combien_de_matieres(const soutien::InstanceDemo& instance, const QString& nom) {
    int n = 0;
    for (const Json& l : instance.lignes(QStringLiteral("matieres")))
        if (texte(l, "nom") == nom) ++n;
    return n;
}

// A subject: one the server numbers itself (nothing in its body tells it from a second one), or
// one with an identifier drawn here.
Ecriture matiere(const soutien::InstanceDemo& instance, bool identifiee, const QString& nom) {
    Ecriture e{.identifiant = instance.identifiant(), .mot_de_passe = instance.mot_de_passe()};
    e.geste.libelle = QStringLiteral("Nouvelle matière");
    e.geste.methode = QStringLiteral("POST");
    e.geste.url = QStringLiteral("/ressources/matieres/");
    e.geste.ressource = QStringLiteral("matieres");
    e.geste.corps = Json{{"nom", json::utf8(nom)}, {"code", json::utf8(nom.left(3).toUpper())}};
    if (identifiee) {
        const QString id = QStringLiteral("mat-") + nom.toLower();
        e.geste.corps["id"] = json::utf8(id);
        e.geste.identifiant = id;
        e.geste.objet = id;
        e.geste.creation = true;
    }
    e.verifier = [&instance, nom] { EXPECT_EQ(combien_de_matieres(instance, nom), 1); };
    return e;
}

// A payment as « Encaissements › Nouveau » saves it: a creation with an identifier drawn here, of
// a month's fee of a pupil enrolled in an open year.
Ecriture paiement(const soutien::InstanceDemo& instance, long long montant) {
    Ecriture e{.identifiant = instance.identifiant(), .mot_de_passe = instance.mot_de_passe()};
    const QString jeton = instance.jeton();
    const QString inscription = soutien::inscription_d_une_classe_ouverte(instance, jeton);
    EXPECT_FALSE(inscription.isEmpty());
    e.geste = soutien::geste_de_paiement(inscription, montant, instance.horloge().date());
    const QString id = e.geste.identifiant;
    e.verifier = [&instance, id, inscription, montant] {
        int n = 0;
        for (const Json& p : soutien::toutes_les_lignes(instance, QStringLiteral("encaissements")))
            if (texte(p, "id") == id) {
                ++n;
                EXPECT_EQ(texte(p, "inscription"), inscription);
                EXPECT_DOUBLE_EQ(nombre(p.value("montant", Json())), static_cast<double>(montant));
            }
        EXPECT_EQ(n, 1);
    };
    return e;
}

// A client signed in as the demonstration teacher.
api::client::ClientApi enseignant(const soutien::InstanceDemo& instance) {
    return soutien::connecte(instance, config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
}

// A mark as the grade grid saves it, on a new evaluation of the term under way: the line changed
// with the state it replaces, the whole grid as typed beside it.
Ecriture note(const soutien::InstanceDemo& instance, int rang) {
    Ecriture e{.identifiant = config::DEMO_ENSEIGNANT_IDENTIFIANT,
               .mot_de_passe = config::DEMO_ENSEIGNANT_MOT_DE_PASSE};
    api::client::ClientApi client = enseignant(instance);
    const Classe classe = enseignement(client).first.classes.value(0);
    // The evaluation, as the teacher makes it before typing its marks.
    const Matiere m = matieres_de(client, classe).first.value(0);
    Periode active;
    for (const Periode& p : periodes_de(client, classe).first)
        if (p.active) active = p;
    EXPECT_FALSE(active.identifiant.isEmpty());
    if (active.identifiant.isEmpty()) return e;
    const Evaluation brouillon =
        creer_evaluation(client, classe, m, active, QStringLiteral("Devoir en vol %1").arg(rang),
                         QStringLiteral("devoir"), std::nullopt, QStringLiteral("20"), QStringLiteral("1"));
    EXPECT_TRUE(brouillon.modifiable);
    TableauSaisie t = tableau_de(client, brouillon.identifiant).first;
    EXPECT_FALSE(t.lignes.isEmpty());
    if (t.lignes.isEmpty()) return e;
    LigneSaisie& l = t.lignes[rang % t.lignes.size()];
    const LigneSaisie remplacee = l;
    // A mark the pupil does not have yet, within the scale.
    const long long avant = remplacee.valeur.isEmpty() ? -1 : llround(remplacee.valeur.toDouble());
    const long long voulue = (avant + 1 + rang) % static_cast<long long>(brouillon.bareme + 1);
    l.valeur = QString::number(voulue == avant ? (voulue + 1) % static_cast<long long>(brouillon.bareme + 1) : voulue);
    l.absent = false;
    Json lignes = Json::array();
    for (const LigneSaisie& x : t.lignes) lignes.push_back(x.ecrite());
    e.geste.libelle = QStringLiteral("Notes — ") + brouillon.titre;
    e.geste.methode = QStringLiteral("POST");
    e.geste.url = chemin_du_tableau(brouillon.identifiant);
    e.geste.corps = Json{{"notes", Json::array({l.corps(remplacee)})}, {"lignes", lignes}};
    e.geste.identifiant = QStringLiteral("notes:") + brouillon.identifiant;
    const QString eleve = l.eleve, evaluation = brouillon.identifiant;
    const double attendue = l.valeur.toDouble();
    e.verifier = [&instance, eleve, evaluation, attendue] {
        int n = 0;
        for (const Json& r : soutien::toutes_les_lignes(instance, QStringLiteral("notes")))
            if (texte(r, "evaluation") == evaluation && texte(r, "eleve") == eleve) {
                ++n;
                EXPECT_DOUBLE_EQ(nombre(r.value("valeur", Json())), attendue);
            }
        EXPECT_EQ(n, 1);
    };
    return e;
}

// A roll call as « Appel » closes it on a school day: one pupil marked absent over the status
// read, the others present as read.
Ecriture appel(const soutien::InstanceDemo& instance, const QString& jour, int rang) {
    Ecriture e{.identifiant = config::DEMO_ENSEIGNANT_IDENTIFIANT,
               .mot_de_passe = config::DEMO_ENSEIGNANT_MOT_DE_PASSE};
    api::client::ClientApi client = enseignant(instance);
    const Classe classe = enseignement(client).first.classes.value(0);
    const Appel lu = appel_de(client, classe.identifiant, jour).first;
    EXPECT_GT(lu.lignes.size(), rang);
    if (lu.lignes.size() <= rang) return e;
    const QString marque = lu.lignes[rang].eleve;
    Json lignes = Json::array(), copie = Json::array();
    for (const LigneAppel& l : lu.lignes) {
        const QString statut = l.eleve == marque ? QStringLiteral("absent") : l.statut;
        lignes.push_back(
            Json{{"eleve", json::utf8(l.eleve)}, {"statut", json::utf8(statut)}, {"avant", json::utf8(l.statut)}});
        copie.push_back(Json{{"eleve", json::utf8(l.eleve)},
                             {"nom_complet", json::utf8(l.nom_complet)},
                             {"statut", json::utf8(statut)}});
    }
    e.geste.libelle = QStringLiteral("Appel — ") + classe.nom;
    e.geste.methode = QStringLiteral("POST");
    e.geste.url = QStringLiteral("/classes/") + encoder(classe.identifiant) + QStringLiteral("/appel/");
    e.geste.corps = Json{{"date", json::utf8(jour)}, {"lignes", lignes}, {"appel", copie}};
    e.geste.identifiant = QStringLiteral("appel:") + classe.identifiant + QLatin1Char(':') + jour;
    const QString id_classe = classe.identifiant;
    e.verifier = [&instance, id_classe, marque, jour] {
        int n = 0;
        for (const Json& a : soutien::toutes_les_lignes(instance, QStringLiteral("absences")))
            if (texte(a, "classe") == id_classe && texte(a, "eleve") == marque && texte(a, "date") == jour) {
                ++n;
                EXPECT_EQ(texte(a, "type_absence"), QStringLiteral("absence"));
            }
        EXPECT_EQ(n, 1);
    };
    return e;
}

TEST(EcritureEnVol, une_ecriture_sans_reponse_au_moment_d_un_kill_ou_d_un_sigterm_arrive_une_fois) {
    soutien::InstanceDemo instance;
    const QString jour = soutien::caler_sur_un_jour_de_classe(instance).toString(Qt::ISODate);
    enum class Sorte { numerotee, identifiee, paiement, note, appel };
    struct Cas {
        Sorte sorte;
        int signal;
        bool appliquee;  // the instance applied it before the end (its answer cut)
    };
    const std::vector<Cas> table = {
        {Sorte::numerotee, SIGKILL, false}, {Sorte::numerotee, SIGTERM, false},  {Sorte::numerotee, SIGKILL, true},
        {Sorte::numerotee, SIGTERM, true},  {Sorte::identifiee, SIGKILL, false}, {Sorte::identifiee, SIGKILL, true},
        {Sorte::paiement, SIGKILL, false},  {Sorte::paiement, SIGTERM, false},   {Sorte::paiement, SIGKILL, true},
        {Sorte::note, SIGKILL, false},      {Sorte::note, SIGTERM, false},       {Sorte::note, SIGKILL, true},
        {Sorte::note, SIGTERM, true},       {Sorte::appel, SIGKILL, false},      {Sorte::appel, SIGTERM, false},
        {Sorte::appel, SIGKILL, true},
    };
    int rang = 0;
    for (const Cas& cas : table) {
        ++rang;
        // One case: a failed assertion ends it, not the cases after it.
        [&] {
            const QString nom = QStringLiteral("Envol%1").arg(QChar(u'A' + rang));
            Ecriture e;
            switch (cas.sorte) {
            case Sorte::numerotee: e = matiere(instance, false, nom); break;
            case Sorte::identifiee: e = matiere(instance, true, nom); break;
            case Sorte::paiement: e = paiement(instance, 1000 + rang); break;
            case Sorte::note: e = note(instance, rang); break;
            case Sorte::appel: e = appel(instance, jour, rang); break;
            }
            SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4")
                             .arg(e.geste.libelle)
                             .arg(e.geste.url)
                             .arg(cas.signal)
                             .arg(cas.appliquee)
                             .toStdString());
            ASSERT_TRUE(e.verifier);
            soutien::DossierTemporaire dossier;
            const QString fait = dossier.fichier(QStringLiteral("fait"));
            const QString fichier_geste = dossier.fichier(QStringLiteral("geste.json"));
            {
                QFile f(fichier_geste);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(json::octets(json::compact(en_objet(e.geste))));
            }
            api::client::ClientApi client = soutien::connecte(instance, e.identifiant, e.mot_de_passe);
            const QString jeton = client.jetons()->acces;
            if (cas.appliquee)
                instance.poser_pannes(0, 0.0, 1.0);
            else
                ASSERT_EQ(::kill(static_cast<pid_t>(instance.pid()), SIGSTOP), 0);
            soutien::Enfant enfant(soutien::Enfant::moi_meme(),
                                   {QStringLiteral("--enfant=ecrire_en_vol"),
                                    QStringLiteral("--racine=") + instance.racine_api(),
                                    QStringLiteral("--jeton=") + jeton, QStringLiteral("--dossier=") + dossier.chemin(),
                                    QStringLiteral("--geste=") + fichier_geste, QStringLiteral("--fait=") + fait},
                                   soutien::environnement_enfant(dossier.chemin()));
            // The write is on disk while its request waits, the road still waiting for its verdict (or,
            // cut, once the road said so).
            attente::FileDattente file(dossier.chemin(), COMPTE);
            const bool en_file =
                enfant.attendre_que([&] { return cas.appliquee ? QFile::exists(fait) : file.nombre() == 1; }, 120000);
            EXPECT_TRUE(en_file);
            if (!cas.appliquee) {
                EXPECT_FALSE(QFile::exists(fait));
            }
            enfant.signaler(cas.signal);
            const soutien::Issue issue = enfant.fin();
            EXPECT_EQ(issue.signal, cas.signal) << issue.erreurs.constData();
            if (cas.appliquee)
                instance.poser_pannes(0, 0.0, 0.0);
            else
                ASSERT_EQ(::kill(static_cast<pid_t>(instance.pid()), SIGCONT), 0);
            ASSERT_EQ(file.nombre(), 1);
            // Cut after it applied the write, the instance holds it; woken, a silent one may still read
            // and apply the request the ended program had left in its socket, or not.
            if (cas.appliquee) e.verifier();

            // The next start replays the queue.
            const synchro::Rapport rapport = synchro::rejouer(client, file, nullptr);
            EXPECT_EQ(rapport.envoyees, 1);
            EXPECT_EQ(rapport.abandonnees, 0) << rapport.messages.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(file.nombre(), 0);
            e.verifier();
        }();
    }
}

}  // namespace
