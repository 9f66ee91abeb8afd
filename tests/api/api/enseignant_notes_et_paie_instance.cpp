// CTest label: enseignant_suite
// The teacher's marks and pay against the demo instance, signed in as its demonstration teacher
// (and as the head account where a second view is needed): the subjects and terms of a class, the
// averages redone by hand from the marks with the formula the answer states, the evaluations over
// several pages online and offline, the creation of an evaluation (offline, replayed, refused),
// the hours recap redone from the lessons, the payslips, and identifiers that reach the instance
// whole.
#include "api/client.h"
#include "api/enseignant_notes.h"
#include "socle/erreurs.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "stockage/attente.h"
#include "stockage/config.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace {

using namespace api::enseignant;
using api::client::ClientApi;
using soutien::InstanceDemo;

using soutien::connecte;

QString id(const Json& v) { return _texte(Json{{"v", v}}, "v"); }

struct Trio {
    Classe classe;
    Matiere matiere;
    Periode periode;
};

struct NotesEnseignant : ::testing::Test {
    InstanceDemo instance;
    soutien::DossierTemporaire dossier;
    cache::Cache cache{dossier.chemin(), config::DEMO_ENSEIGNANT_IDENTIFIANT};
    ClientApi client = connecte(instance, config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
    ClientApi direction = connecte(instance, instance.identifiant(), instance.mot_de_passe());

    static Periode active(const QList<Periode>& periodes) {
        for (const Periode& p : periodes)
            if (p.active) return p;
        return {};
    }

    // The teacher's first class, his first subject there and the active term.
    Trio trio(cache::Cache* c = nullptr) {
        Trio t;
        t.classe = enseignement(client).first.classes.value(0);
        t.matiere = matieres_de(client, t.classe, c).first.value(0);
        t.periode = active(periodes_de(client, t.classe, c).first);
        return t;
    }
};

TEST_F(NotesEnseignant, ses_matieres_et_les_periodes_de_la_classe_une_seule_active) {
    const Enseignement siennes = enseignement(client).first;
    ASSERT_FALSE(siennes.classes.isEmpty());
    for (const Classe& classe : siennes.classes) {
        SCOPED_TRACE(classe.nom.toStdString());
        const auto [matieres, p] = matieres_de(client, classe, &cache);
        EXPECT_TRUE(p.en_ligne());
        // Exactly the subjects he is assigned there.
        QStringList noms;
        for (const Matiere& m : matieres) {
            EXPECT_FALSE(m.identifiant.isEmpty());
            EXPECT_FALSE(m.code.isEmpty());
            noms.append(m.nom);
        }
        QStringList attendus = siennes.matieres_de(classe);
        noms.sort();
        attendus.sort();
        EXPECT_EQ(noms, attendus);
        // The head account sees every subject taught in the class.
        const QList<Matiere> toutes = matieres_de(direction, classe).first;
        EXPECT_GE(toutes.size(), matieres.size());
        for (const Matiere& m : matieres) EXPECT_TRUE(toutes.contains(m));

        const QList<Periode> periodes = periodes_de(client, classe, &cache).first;
        ASSERT_EQ(periodes.size(), 3);
        int actives = 0;
        long long rang_actif = 0;
        for (const Periode& pe : periodes) {
            EXPECT_FALSE(pe.nom.isEmpty());
            if (pe.active) ++actives, rang_actif = pe.ordre;
        }
        EXPECT_EQ(actives, 1);
        for (int i = 0; i < periodes.size(); ++i) {
            if (i > 0) {
                EXPECT_LT(periodes[i - 1].ordre, periodes[i].ordre);
            }
            // The terms before the active one are locked, the others open.
            EXPECT_EQ(periodes[i].verrouillee, periodes[i].ordre < rang_actif) << periodes[i].nom.toStdString();
        }
    }

    // Last year's class: every term locked, none active.
    QString close;
    const QString ecole = qui_suis_je(client).first.ecole_unique().value_or(Ecole{}).id;
    for (const Json& a : direction.pages(QStringLiteral("/ressources/annees-scolaires/")))
        if (a["est_active"] != true && a["etat"] != "a_venir" && id(a["ecole"]) == ecole) close = id(a["id"]);
    ASSERT_FALSE(close.isEmpty());
    ClientApi archive = connecte(instance, config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
    archive.ecole = ecole;
    archive.annee =
        annees::AnneeRegardee{.libelle = QStringLiteral("archive"), .ids = {close}, .par_ecole = {{ecole, close}}};
    const Classe ancienne = enseignement(archive).first.classes.value(0);
    ASSERT_FALSE(ancienne.identifiant.isEmpty());
    const QList<Periode> passees = periodes_de(client, ancienne).first;
    ASSERT_FALSE(passees.isEmpty());
    for (const Periode& pe : passees) {
        EXPECT_FALSE(pe.active);
        EXPECT_TRUE(pe.verrouillee);
    }

    // Offline: the lists of a class read once come back from the cache; a class never read does not.
    instance.arreter();
    const Classe premiere = siennes.classes.first();
    const auto [gardees, hors_ligne] = matieres_de(client, premiere, &cache);
    EXPECT_FALSE(hors_ligne.en_ligne());
    EXPECT_FALSE(gardees.isEmpty());
    EXPECT_EQ(periodes_de(client, premiere, &cache).first.size(), 3);
    EXPECT_THROW(periodes_de(client, ancienne, &cache), HorsLigne);
}

TEST_F(NotesEnseignant, moyennes_refaites_a_la_main_avec_la_formule_de_la_reponse) {
    const Enseignement siennes = enseignement(client).first;
    int refaites = 0, sans_note = 0;
    std::set<bool> formules;  // blocks or flat, as met
    for (const Classe& classe : siennes.classes) {
        const Periode periode = active(periodes_de(client, classe).first);
        qsizetype cartes = 0;  // the class's cards of the term
        for (const Json& b : direction.pages(QStringLiteral("/ressources/bulletins/"),
                                             {{QStringLiteral("classe"), classe.identifiant}}))
            cartes += id(b["classe"]) == classe.identifiant && id(b["periode"]) == periode.identifiant ? 1 : 0;
        for (const Matiere& matiere : matieres_de(client, classe).first) {
            SCOPED_TRACE((classe.nom + QStringLiteral(" · ") + matiere.nom).toStdString());
            const Moyennes m = moyennes_de(client, classe, matiere, periode, &cache).first;
            EXPECT_EQ(m.matiere, matiere);
            EXPECT_EQ(m.periode.identifiant, periode.identifiant);
            EXPECT_TRUE(m.periode.active);
            EXPECT_EQ(m.bareme, static_cast<double>(classe.note_sur));
            ASSERT_FALSE(m.calcul.isEmpty());
            // The formula as the answer words it: two weighted parts, or every mark alike.
            const QRegularExpressionMatch poids =
                QRegularExpression(QStringLiteral("(\\d+) % contrôle continu.*\\+ (\\d+) % épreuve")).match(m.calcul);
            const bool blocs = poids.hasMatch();
            formules.insert(blocs);
            const double pcc = blocs ? poids.captured(1).toDouble() : 0, pep = blocs ? poids.captured(2).toDouble() : 0;

            // The marks, as the teacher reads them.
            struct Somme {
                double cc = 0, ccp = 0, ep = 0, epp = 0;
            };
            std::map<QString, Somme> sommes;
            for (const Evaluation& e : evaluations_de(client, classe, matiere, periode).first) {
                const bool epreuve =
                    e.type_eval == QStringLiteral("composition") || e.type_eval == QStringLiteral("examen");
                for (const LigneSaisie& l : tableau_de(client, e.identifiant).first.lignes) {
                    if (l.absent || l.valeur.isEmpty()) continue;
                    const double v = l.valeur.toDouble() * m.bareme / e.bareme * e.coefficient;
                    Somme& s = sommes[l.eleve];
                    (epreuve ? s.ep : s.cc) += v;
                    (epreuve ? s.epp : s.ccp) += e.coefficient;
                }
            }
            ASSERT_FALSE(m.lignes.isEmpty());
            // A term the class's cards are stopped for lists its cards' pupils; another, the class's.
            EXPECT_EQ(m.lignes.size(), cartes > 0 ? cartes : classe.effectif);
            for (const LigneMoyenne& l : m.lignes) {
                const auto it = sommes.find(l.eleve);
                if (it == sommes.end()) {
                    EXPECT_FALSE(l.moyenne.has_value()) << "no mark is no average, never 0";
                    ++sans_note;
                    continue;
                }
                const Somme& s = it->second;
                std::optional<double> cc, ep, moyenne;
                if (s.ccp > 0) cc = s.cc / s.ccp;
                if (s.epp > 0) ep = s.ep / s.epp;
                if (!blocs)
                    moyenne = (s.cc + s.ep) / (s.ccp + s.epp);
                else if (cc && ep)
                    moyenne = (*cc * pcc + *ep * pep) / (pcc + pep);
                else
                    moyenne = cc ? cc : ep;
                ASSERT_TRUE(l.moyenne.has_value()) << l.nom_complet.toStdString();
                EXPECT_NEAR(*l.moyenne, *moyenne, 0.0051);
                // A plain mean is given without parts: its formula has none.
                EXPECT_EQ(l.controle_continu.has_value(), blocs && cc.has_value());
                if (cc && l.controle_continu) {
                    EXPECT_NEAR(*l.controle_continu, *cc, 0.0051);
                }
                EXPECT_EQ(l.epreuve.has_value(), blocs && ep.has_value());
                ++refaites;
            }
        }
    }
    EXPECT_GT(refaites, 20);
    (void)sans_note;

    // Without a period the server takes the active one; a subject he does not mark is refused.
    const Trio t = trio();
    EXPECT_EQ(moyennes_de(client, t.classe, t.matiere).first,
              moyennes_de(client, t.classe, t.matiere, t.periode).first);
    EXPECT_EQ(moyennes_de(client, t.classe, t.matiere, Periode{}).first.periode.identifiant, t.periode.identifiant);
    QString autre;
    for (const Matiere& m : matieres_de(direction, t.classe).first)
        if (!matieres_de(client, t.classe).first.contains(m)) autre = m.identifiant;
    if (!autre.isEmpty()) {
        try {
            moyennes_de(client, t.classe, Matiere{.identifiant = autre}, t.periode, &cache);
            ADD_FAILURE() << "the averages of a subject he does not mark were served";
        } catch (const ErreurApi& e) {
            EXPECT_EQ(e.statut, 403);
        }
    }
    // Offline the averages read once come back.
    instance.arreter();
    const auto [gardees, p] = moyennes_de(client, t.classe, t.matiere, t.periode, &cache);
    EXPECT_FALSE(p.en_ligne());
    EXPECT_FALSE(gardees.lignes.isEmpty());
}

TEST_F(NotesEnseignant, evaluations_sur_trois_pages_entieres_en_ligne_et_hors_ligne) {
    const Trio t = trio(&cache);
    ASSERT_FALSE(t.periode.identifiant.isEmpty());
    instance.poser_taille_page(1);
    const Json premiere =
        client.get(chemin_evaluations(t.classe.identifiant, t.matiere.identifiant, t.periode.identifiant));
    ASSERT_GE(premiere["count"].get<int>(), 3);
    EXPECT_EQ(premiere["results"].size(), 1u);
    const auto [liste, p] = evaluations_de(client, t.classe, t.matiere, t.periode, &cache);
    EXPECT_TRUE(p.en_ligne());
    ASSERT_EQ(liste.size(), premiere["count"].get<qsizetype>());
    std::set<QString> ids;
    bool validee = false, brouillon = false;
    for (const Evaluation& e : liste) {
        ids.insert(e.identifiant);
        EXPECT_FALSE(e.titre.isEmpty());
        EXPECT_FALSE(e.type_libelle.isEmpty());
        EXPECT_GT(e.bareme, 0);
        // A validated evaluation is no longer marked; a draft of the active term is.
        EXPECT_EQ(e.modifiable, e.statut != QStringLiteral("validee"));
        (e.statut == QStringLiteral("validee") ? validee : brouillon) = true;
        const TableauSaisie tableau = tableau_de(client, e.identifiant, &cache).first;
        EXPECT_EQ(tableau.evaluation, e);
        EXPECT_EQ(tableau.lignes.size(), t.classe.effectif);
        long long saisies = 0;
        for (const LigneSaisie& l : tableau.lignes) {
            if (!l.valeur.isEmpty()) ++saisies;
            if (l.absent) {
                EXPECT_TRUE(l.valeur.isEmpty());
            }
        }
        EXPECT_EQ(saisies, e.nb_saisies);
    }
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(liste.size()));
    EXPECT_TRUE(validee);
    EXPECT_TRUE(brouillon);
    // Another term is another path and another entry.
    Periode autre;
    for (const Periode& pe : periodes_de(client, t.classe).first)
        if (pe.identifiant != t.periode.identifiant) autre = pe;
    const QList<Evaluation> autres = evaluations_de(client, t.classe, t.matiere, autre, &cache).first;
    for (const Evaluation& e : autres) EXPECT_FALSE(ids.count(e.identifiant));

    instance.arreter();
    const auto [gardee, hors_ligne] = evaluations_de(client, t.classe, t.matiere, t.periode, &cache);
    EXPECT_FALSE(hors_ligne.en_ligne());
    EXPECT_EQ(gardee, liste);
    EXPECT_EQ(evaluations_de(client, t.classe, t.matiere, autre, &cache).first, autres);
    EXPECT_EQ(tableau_de(client, liste.first().identifiant, &cache).first.evaluation, liste.first());
    EXPECT_THROW(
        evaluations_de(client, t.classe, Matiere{.identifiant = QStringLiteral("jamais-lue")}, t.periode, &cache),
        HorsLigne);
}

TEST_F(NotesEnseignant, creer_une_evaluation_en_ligne_une_fois_par_reference_refusee_verrouillee) {
    const Trio t = trio();
    const QString reference = nouvelle_reference();
    const auto creer = [&](const Periode& periode, const QString& ref,
                           const QString& titre = QStringLiteral("Devoir n° 3")) {
        return creer_evaluation(client, t.classe, t.matiere, periode, titre, QStringLiteral("interrogation"),
                                QStringLiteral("2026-11-20"), QStringLiteral("20.00"), QStringLiteral("1.50"), ref);
    };

    // Offline: HorsLigne, nothing queued, nothing created once the instance is back.
    soutien::DossierTemporaire file_dossier;
    attente::FileDattente file(file_dossier.chemin());
    instance.arreter();
    EXPECT_THROW(creer(t.periode, reference, QStringLiteral("Hors ligne")), HorsLigne);
    EXPECT_TRUE(file.objets_en_attente().isEmpty());
    instance.redemarrer();
    for (const Evaluation& e : evaluations_de(client, t.classe, t.matiere, t.periode).first)
        EXPECT_NE(e.titre, QStringLiteral("Hors ligne"));

    // Twice with one reference: one evaluation.
    const Evaluation une = creer(t.periode, reference);
    ASSERT_FALSE(une.identifiant.isEmpty());
    EXPECT_EQ(une.titre, QStringLiteral("Devoir n° 3"));
    EXPECT_EQ(une.type_eval, QStringLiteral("interrogation"));
    EXPECT_EQ(une.date, QStringLiteral("2026-11-20"));
    EXPECT_EQ(une.coefficient, 1.5);
    EXPECT_EQ(une.statut, QStringLiteral("brouillon"));
    EXPECT_TRUE(une.modifiable);
    EXPECT_EQ(une.nb_saisies, 0);
    EXPECT_EQ(creer(t.periode, reference).identifiant, une.identifiant);
    int fois = 0;
    for (const Evaluation& e : evaluations_de(client, t.classe, t.matiere, t.periode).first)
        if (e.identifiant == une.identifiant) ++fois;
    EXPECT_EQ(fois, 1);
    // Without a reference each call draws its own: two evaluations.
    EXPECT_NE(creer(t.periode, {}).identifiant, creer(t.periode, {}).identifiant);
    // The new table lists the class, no mark yet.
    const TableauSaisie vierge = tableau_de(client, une.identifiant).first;
    EXPECT_EQ(vierge.lignes.size(), t.classe.effectif);
    for (const LigneSaisie& l : vierge.lignes) EXPECT_TRUE(l.valeur.isEmpty());

    // A term before the active one is locked: the instance refuses with its sentence.
    instance.avancer_horloge(200LL * 86400 * 1000);
    client.connecter(config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
    const QList<Periode> apres = periodes_de(client, t.classe).first;
    ASSERT_FALSE(apres.first().active);
    ASSERT_TRUE(apres.first().verrouillee);
    try {
        creer(apres.first(), nouvelle_reference());
        ADD_FAILURE() << "an evaluation was created in a locked term";
    } catch (const ErreurApi& e) {
        EXPECT_EQ(e.statut, 400);
        EXPECT_EQ(e.message(), QStringLiteral("La période « %1 » est verrouillée : on n'y crée plus d'évaluation.")
                                   .arg(apres.first().nom));
        EXPECT_EQ(id(e.corps["detail"]), e.message());
    }
    // Its evaluations are no longer to be marked.
    for (const Evaluation& e : evaluations_de(client, t.classe, t.matiere, apres.first()).first)
        EXPECT_FALSE(e.modifiable);
    // A bad scale is refused on its field.
    try {
        creer_evaluation(client, t.classe, t.matiere, active(apres), QStringLiteral("x"), QStringLiteral("devoir"),
                         std::nullopt, QStringLiteral("12,5"), QStringLiteral("1"));
        ADD_FAILURE() << "a scale with a comma was taken";
    } catch (const ErreurApi& e) {
        EXPECT_EQ(e.statut, 400);
        EXPECT_TRUE(e.corps.contains("champs") || e.corps.contains("bareme")) << e.corps.dump();
    }
}

TEST_F(NotesEnseignant, recapitulatif_refait_des_seances_et_fiches_relues_hors_ligne) {
    const Json moi = client.get(QStringLiteral("/moi/"));
    const QString enseignant = id(moi["enseignant"]["id"]);
    ASSERT_FALSE(enseignant.isEmpty());
    const auto [recap, p] = recap_heures(client, 0, 0, &cache);
    EXPECT_TRUE(p.en_ligne());
    const QDate aujourdhui = instance.horloge().date();
    EXPECT_EQ(recap.annee, aujourdhui.year());
    EXPECT_EQ(recap.mois, aujourdhui.month());
    EXPECT_EQ(recap.type_contrat, QStringLiteral("horaire"));
    EXPECT_GT(recap.taux_horaire, 0);

    // Redone from his lessons, as the head account reads them.
    const auto refaire = [&](int annee, int mois) {
        std::map<QString, double> heures;
        const QString prefixe = QDate(annee, mois, 1).toString(QStringLiteral("yyyy-MM-"));
        for (const Json& s : direction.pages(QStringLiteral("/ressources/seances/"))) {
            if (id(s["enseignant"]) != enseignant || !id(s["date"]).startsWith(prefixe)) continue;
            const QTime de = QTime::fromString(id(s["heure_debut"]).left(5), QStringLiteral("HH:mm"));
            const QTime a = QTime::fromString(id(s["heure_fin"]).left(5), QStringLiteral("HH:mm"));
            const QString statut = id(s["statut"]);
            const QString cle = statut == QStringLiteral("saisie")   ? QStringLiteral("en_attente")
                                : statut == QStringLiteral("valide") ? QStringLiteral("validee")
                                                                     : statut;
            heures[cle] += de.secsTo(a) / 3600.0;
        }
        return heures;
    };
    auto heures = refaire(aujourdhui.year(), aujourdhui.month());
    EXPECT_NEAR(recap.heures_validees, heures[QStringLiteral("validee")], 0.006);
    EXPECT_NEAR(recap.par_statut["en_attente"]["heures"].get<double>(), heures[QStringLiteral("en_attente")], 0.006);
    EXPECT_EQ(recap.montant_estime, std::llround(recap.heures_validees * static_cast<double>(recap.taux_horaire)));
    // The month before: its own path, lessons seeded and mostly validated.
    const QDate avant = aujourdhui.addMonths(-1);
    const RecapHeures precedent = recap_heures(client, avant.year(), avant.month(), &cache).first;
    EXPECT_EQ(precedent.mois, avant.month());
    heures = refaire(avant.year(), avant.month());
    EXPECT_GT(precedent.heures_validees, 0);
    EXPECT_NEAR(precedent.heures_validees, heures[QStringLiteral("validee")], 0.006);
    // The head account is no teacher.
    EXPECT_THROW(recap_heures(direction), ErreurApi);

    instance.poser_taille_page(4);
    const Json page = client.get(QStringLiteral("/fiches-paie/"));
    ASSERT_GT(page["count"].get<int>(), 8);
    const auto [fiches, pf] = fiches_paie(client, &cache);
    EXPECT_TRUE(pf.en_ligne());
    ASSERT_EQ(fiches.size(), page["count"].get<qsizetype>());
    long long precedente = LLONG_MAX;
    for (const Json& f : fiches) {
        const long long cle = f["annee"].get<long long>() * 100 + f["mois"].get<long long>();
        EXPECT_LT(cle, precedente);  // newest first, each month once
        precedente = cle;
        // The gross holds the bonus; the net is the gross less the deductions.
        EXPECT_EQ(f["montant_net"].get<long long>(),
                  f["montant_brut"].get<long long>() - f["retenues"].get<long long>());
        // Every payslip kept its lines but the oldest, closed before the pay models.
        EXPECT_EQ(f["lignes"].empty(), &f == &fiches.back());
        EXPECT_FALSE(id(f["statut_display"]).isEmpty());
    }

    instance.arreter();
    const auto [garde, hors_ligne] = recap_heures(client, 0, 0, &cache);
    EXPECT_FALSE(hors_ligne.en_ligne());
    EXPECT_EQ(garde, recap);
    EXPECT_EQ(recap_heures(client, avant.year(), avant.month(), &cache).first, precedent);
    const auto [gardees, pg] = fiches_paie(client, &cache);
    EXPECT_FALSE(pg.en_ligne());
    EXPECT_EQ(gardees, fiches);
}

TEST_F(NotesEnseignant, les_identifiants_arrivent_entiers_a_l_instance) {
    // Escaped, an identifier with "/", "?", "&" or "#" is one segment or one value: the instance
    // names it whole in its refusal. Unescaped, it would change the address that is read.
    const struct {
        const char* quoi;
        std::function<void()> lire;
        QString phrase;
    } cas[] = {
        {"matieres", [&] { matieres_de(client, Classe{.identifiant = QStringLiteral("a/b")}); },
         QStringLiteral("Aucune classe « a/b ».")},
        {"periodes", [&] { periodes_de(client, Classe{.identifiant = QStringLiteral("x&classe=y")}); },
         QStringLiteral("Aucune classe « x&classe=y ».")},
        {"moyennes",
         [&] {
             moyennes_de(client, Classe{.identifiant = QStringLiteral("c?d")},
                         Matiere{.identifiant = QStringLiteral("m")});
         },
         QStringLiteral("Aucune classe « c?d ».")},
        {"evaluations",
         [&] { evaluations_de(client, Classe{.identifiant = QStringLiteral("e#f")}, Matiere{}, Periode{}); },
         QStringLiteral("Aucune classe « e#f ».")},
        {"notes", [&] { tableau_de(client, QStringLiteral("../15")); }, QStringLiteral("Aucune évaluation « ../15 ».")},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.quoi);
        try {
            c.lire();
            ADD_FAILURE() << "an unknown identifier was served";
        } catch (const ErreurApi& e) {
            EXPECT_EQ(e.statut, 404);
            EXPECT_EQ(e.message(), c.phrase);
        }
    }
    // A filter smuggled into the class identifier does not reach the query.
    const Trio t = trio();
    const Classe piegee{.identifiant = t.classe.identifiant + QStringLiteral("&matiere=") + t.matiere.identifiant};
    EXPECT_THROW(evaluations_de(client, piegee, t.matiere, t.periode), ErreurApi);
}

}  // namespace
