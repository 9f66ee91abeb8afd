// The import page on the demo instance's own school (bench/commun/ecole.h: `--eleves N`, 40,000 by
// default, the first school's open year holding over 20,000 pupils), its first school and open
// year, the page shown over a `importation::Connu` of the mirror.
//
// 1. The preview of a re-import of 20,000 of the school's pupils (their matricule, names, sex,
//    birth date and class, read from the mirror, written as a pupils' workbook): every line is a
//    duplicate with its « Décision » cell. Measured: `ouvrir` of the file to the shown table laid
//    and painted; baseline of the same run: the same file parsed and analysed alone by a fresh
//    engine of the page's choices over a fresh read of the mirror (what `ouvrir` does before it
//    draws). The drawing is their difference. Target: the preview drawn in under 2 s.
// 2. The run of 3,000 new pupils into a demo instance of 4,000 (the school's surnames and first
//    names in other pairs, birth dates moved, no matricule, each in the class of an existing pupil
//    of the open year; `MIREVO_BANC_ELEVES_IMPORT` and `MIREVO_BANC_IMPORT` change both counts)
//    through the page with the workstation's real writer (signed-in client, write queue, mirror),
//    started by a mouse click on « Importer ». Measured: the longest time the window thread goes without
//    turning its event loop during the run, seen by a 5 ms timer (its timeouts only come when the
//    loop turns: in the breaths and in the network waits' local loops). Baselines of the same run:
//    the same timer over the analysis of the same file by the page (`ouvrir`, which breathes the
//    same way), and over an idle loop as long as the run (60 s at most). Target: never more than
//    100 ms. The veil's sentences are recorded as painted, to see the progress move. The pace
//    is printed too: the writes a second over the run's first tenth, and over its last tenth
//    beside it (a ratio of 1 when the instance keeps its pace as the school grows). The instance
//    took each creation in a time that grew with its pupils (20 ms at 4,000, 250 ms at 40,000);
//    its guardian, matricule and count lookups are indexed now, but the pace still falls as the
//    school grows, hence the smaller default. `MIREVO_BANC_ECARTS` prints every gap over 60 ms with
//    the veil's sentence of that moment, to see where the long ones fall.
#include "api/client.h"
#include "commun/ecole.h"
#include "commun/ecran.h"
#include "commun/mesure.h"
#include "regles/importation/importation_eleves.h"
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_cles.h"
#include "regles/tableur/tableur_ecriture.h"
#include "regles/tableur/tableur_lecture.h"
#include "regles/tableur/tableur_vocabulaire.h"
#include "socle/litteral.h"
#include "socle/valeurs.h"
#include "stockage/attente.h"
#include "synchro/importation_ecrivain.h"
#include "ui/import/page_import.h"
#include "ui/kit/occupation.h"
#include "ui/ressource/ressource.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using litteral::u;

int nombre_de(const char* variable, int defaut) {
    const QByteArray n = qgetenv(variable);
    return n.isEmpty() ? defaut : n.toInt();
}

const QStringList CLES{u("matricule"), u("nom"), u("prenom"), u("sexe"), u("date_naissance"), u("classe")};

// A pupils' workbook as a school office would write it: the kind's own column headings, then the rows.
QByteArray classeur(const QList<QList<tableur::Valeur>>& rangees) {
    QList<tableur::Valeur> entetes;
    for (const QString& cle : CLES)
        for (const tableur::Colonne& c : tableur::ELEVES().colonnes)
            if (c.cle == cle) entetes << c.libelle;
    tableur::FeuilleEcrite f;
    f.nom = u("Élèves");
    f.lignes << entetes << rangees;
    return tableur::ecrire_xlsx({f});
}

struct Poste {
    banc::Ecole ecole;
    QString id_ecole, annee;
    std::unique_ptr<attente::FileDattente> file;
    // The school's pupils of the open year, and their class names.
    std::vector<Json> eleves;
    QMap<QString, QString> noms_de_classe;

    explicit Poste(int eleves) : ecole(eleves) {
        id_ecole = ecole.compte.ecoles.isEmpty() ? QString() : ecole.compte.ecoles.first().id;
        ecole.client->ecole = id_ecole;
        ecole.regarder_l_annee_ouverte(*ecole.client);
        file = std::make_unique<attente::FileDattente>(ecole.dossier.path(), ecole.cle);
        relire_les_eleves();
    }

    void relire_les_eleves() {
        importation::Connu connu(*ecole.miroir, id_ecole);
        for (const Json& a : connu.annees())
            if (valeurs::champ(a, "est_active") == true) annee = valeurs::texte_de(a, "id");
        noms_de_classe.clear();
        for (const Json& c : connu.classes(annee))
            noms_de_classe.insert(valeurs::texte_de(c, "id"), valeurs::texte_de(c, "nom"));
        eleves.clear();
        for (const Json& el : connu.lister(u("eleves")))
            if (noms_de_classe.contains(valeurs::texte_de(el, "classe"))) eleves.push_back(el);
        if (eleves.empty()) throw Erreur(u("Aucun élève dans une classe de l'année ouverte."));
    }

    QString ecrire(const QString& nom, const QByteArray& octets) const {
        const QString chemin = ecole.dossier.filePath(nom);
        QFile f(chemin);
        if (!f.open(QIODevice::WriteOnly) || f.write(octets) != octets.size()) throw Erreur(u("Écriture : ") + chemin);
        return chemin;
    }

    // The page as the resource screen opens it, shown.
    QPointer<page_import::PageImport> page(const importation::Ecrire& ecrire) const {
        auto connu = std::make_shared<importation::Connu>(*ecole.miroir, id_ecole);
        QPointer<page_import::PageImport> p = new page_import::PageImport({&importation::MoteurEleves::DESCRIPTEUR()},
                                                                          connu, ecrire, ecole.compte.droits, annee);
        p->resize(1280, 800);
        p->show();
        QApplication::setActiveWindow(p);
        QCoreApplication::processEvents();
        return p;
    }

    // What `ouvrir` does before it draws: the file parsed, its columns guessed, a fresh engine of
    // the page's choices over a fresh read of the mirror, and the analysis.
    importation::Lecture analyser(const QString& chemin) const {
        QFile f(chemin);
        if (!f.open(QIODevice::ReadOnly)) throw Erreur(u("Lecture : ") + chemin);
        const QByteArray octets = f.readAll();
        const tableur::Tableau tableau =
            tableur::lire(QFileInfo(chemin).fileName(), octets, &tableur::ELEVES(), QString());
        const importation::Association association = tableur::associer(tableau.entetes, tableur::ELEVES());
        importation::Connu connu(*ecole.miroir, id_ecole);
        Json options = Json::object();
        options["annee_fixe"] = true;
        options["classe"] = "";
        const std::unique_ptr<importation::Moteur> moteur =
            importation::MoteurEleves::DESCRIPTEUR().fabriquer(connu, annee, ecole.compte.droits, options);
        return moteur->analyser(tableau, association);
    }
};

// One school at a time: the preview's, then the run's.
std::unique_ptr<Poste>& courant() {
    static std::unique_ptr<Poste> p;
    return p;
}
int eleves_du_courant = 0;
Poste& poste(int eleves) {
    if (!courant() || eleves_du_courant != eleves) {
        courant().reset();
        courant() = std::make_unique<Poste>(eleves);
        eleves_du_courant = eleves;
    }
    return *courant();
}

// A left click on the widget's middle, pressed and released as the mouse would.
void cliquer(QWidget* w) {
    const QPointF milieu = QRectF(w->rect()).center();
    const QPointF global = w->mapToGlobal(milieu);
    QMouseEvent presse(QEvent::MouseButtonPress, milieu, milieu, global, Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
    QApplication::sendEvent(w, &presse);
    QMouseEvent lache(QEvent::MouseButtonRelease, milieu, milieu, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &lache);
}

// The longest time between two turns of the window thread's event loop while `travail` runs,
// seen by a 5 ms timer: from the start to the first timeout, between two timeouts, and from the
// last to the end.
struct Guet {
    double plus_long_ms = 0;
    long long tours = 0;
    template <class F> double pendant(F&& travail) {
        plus_long_ms = 0;
        tours = 0;
        QTimer minuteur;
        minuteur.setTimerType(Qt::PreciseTimer);
        minuteur.setInterval(5);
        auto dernier = std::chrono::steady_clock::now();
        const auto debut = dernier;
        QObject::connect(&minuteur, &QTimer::timeout, [&] {
            const double ecart = banc::depuis_ms(dernier);
            if (ecart > 60 && qEnvironmentVariableIsSet("MIREVO_BANC_ECARTS"))
                std::fprintf(stderr, "[écart] %.1f ms à %.0f ms, voile « %s »\n", ecart, banc::depuis_ms(debut),
                             occupation::voile_courant() ? qPrintable(occupation::voile_courant()->texte) : "");
            plus_long_ms = std::max(plus_long_ms, ecart);
            dernier = std::chrono::steady_clock::now();
            ++tours;
        });
        const auto t0 = std::chrono::steady_clock::now();
        dernier = t0;
        minuteur.start();
        travail();
        minuteur.stop();
        const double fin = banc::depuis_ms(dernier);
        if (fin > 60 && qEnvironmentVariableIsSet("MIREVO_BANC_ECARTS"))
            std::fprintf(stderr, "[écart] %.1f ms à la fin, après %.0f ms\n", fin, banc::depuis_ms(debut));
        plus_long_ms = std::max(plus_long_ms, fin);
        return banc::depuis_ms(t0);
    }
};

// The sentences of the veils, in the order they were painted.
struct Voiles : QObject {
    QStringList textes;
    Voiles() { qApp->installEventFilter(this); }
    ~Voiles() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* objet, QEvent* evenement) override {
        if (evenement->type() == QEvent::Paint)
            if (auto* v = qobject_cast<occupation::Voile*>(objet))
                if (textes.isEmpty() || textes.last() != v->texte) textes << v->texte;
        return false;
    }
};

void BM_ApercuDeVingtMilleDoublons(benchmark::State& state) {
    Poste& p = poste(nombre_de("MIREVO_BANC_ELEVES", 40000));
    const int n = std::min<int>(nombre_de("MIREVO_BANC_APERCU", 20000), static_cast<int>(p.eleves.size()));
    QList<QList<tableur::Valeur>> rangees;
    for (int k = 0; k < n; ++k) {
        const Json& el = p.eleves[static_cast<std::size_t>(k)];
        rangees.append({valeurs::texte_de(el, "matricule"), valeurs::texte_de(el, "nom"),
                        valeurs::texte_de(el, "prenom"), valeurs::texte_de(el, "sexe"),
                        QDate::fromString(valeurs::texte_de(el, "date_naissance").left(10), Qt::ISODate),
                        p.noms_de_classe.value(valeurs::texte_de(el, "classe"))});
    }
    const QString chemin = p.ecrire(u("reimport-eleves.xlsx"), classeur(rangees));
    double total = 0, base = 0, doublons = 0, decisions = 0, rangs = 0;
    for (auto _ : state) {
        QPointer<page_import::PageImport> page = p.page({});
        const auto t0 = std::chrono::steady_clock::now();
        page->ouvrir(chemin);
        QCoreApplication::processEvents();
        const double ms = banc::depuis_ms(t0);
        doublons = page->lecture ? page->lecture->compter(importation::DOUBLON) : 0;
        decisions = static_cast<double>(page->decisions.size());
        rangs = page->tableau->rowCount();
        delete page.data();
        QCoreApplication::processEvents();
        const auto t1 = std::chrono::steady_clock::now();
        const importation::Lecture seule = p.analyser(chemin);
        base += banc::depuis_ms(t1);
        benchmark::DoNotOptimize(seule.lignes.size());
        total += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    banc::rapporter(state, total, base, "analyse_seule_ms", 2000, doublons);
    const double iterations = static_cast<double>(state.iterations());
    state.counters["dessin_ms"] = (total - base) / iterations;
    state.counters["lignes"] = n;
    state.counters["decisions"] = decisions;
    state.counters["rangs"] = rangs;
    std::fprintf(stderr,
                 "[aperçu] %d lignes, %.0f doublons, %.0f décisions, %.0f rangs ; ouvrir %.0f ms, analyse "
                 "seule %.0f ms, dessin %.0f ms (objectif 2000 ms)\n",
                 n, doublons, decisions, rangs, total / iterations, base / iterations, (total - base) / iterations);
}

void BM_ImportDeNouveauxEleves(benchmark::State& state) {
    Poste& p = poste(nombre_de("MIREVO_BANC_ELEVES_IMPORT", 4000));
    const int n = nombre_de("MIREVO_BANC_IMPORT", 3000);
    const std::size_t m = p.eleves.size();
    double plus_long = 0, base = 0, repos = 0, crees = 0, a_creer = 0, duree = 0, textes = 0, progres = 0;
    double rythme_debut = 0, rythme_fin = 0;
    int tour = 0;
    for (auto _ : state) {
        QList<QList<tableur::Valeur>> rangees;
        for (int k = 0; k < n; ++k) {
            const Json& a = p.eleves[static_cast<std::size_t>(k) % m];
            const Json& b = p.eleves[(static_cast<std::size_t>(k) * 7 + 3 + static_cast<std::size_t>(tour) * 13) % m];
            const QDate date = QDate::fromString(valeurs::texte_de(b, "date_naissance").left(10), Qt::ISODate)
                                   .addDays(1 + (k + tour * 17) % 300);
            rangees.append({QString(), valeurs::texte_de(a, "nom"), valeurs::texte_de(b, "prenom"),
                            valeurs::texte_de(b, "sexe"), date,
                            p.noms_de_classe.value(valeurs::texte_de(b, "classe"))});
        }
        const QString chemin = p.ecrire(u("nouveaux-eleves-%1.xlsx").arg(tour++), classeur(rangees));
        importation::Ecrivain ecrivain(*p.ecole.client, *p.file, *p.ecole.miroir);
        // Each write's moment, for the pace of the run at its start and at its end.
        std::vector<double> instants;
        const auto t0 = std::chrono::steady_clock::now();
        const importation::Ecrire ecrire = ecrivain.fonction();
        QPointer<page_import::PageImport> page = p.page([&](const importation::Ecriture& e) {
            const importation::Reponse r = ecrire(e);
            instants.push_back(banc::depuis_ms(t0));
            return r;
        });
        Guet guet;
        guet.pendant([&] { page->ouvrir(chemin); });
        base = guet.plus_long_ms;
        a_creer = page->lecture ? page->lecture->compter(importation::CREER) : 0;
        Voiles voiles;
        duree = guet.pendant([&] { cliquer(page->bouton_importer); });
        plus_long = guet.plus_long_ms;
        crees = page->bilan ? page->bilan->crees : 0;
        // Writes a second over the run's first tenth and over its last tenth: equal when the
        // instance keeps its pace as the school grows.
        const std::size_t dixieme = instants.size() / 10;
        if (dixieme >= 2) {
            rythme_debut = 1000.0 * static_cast<double>(dixieme - 1) / (instants[dixieme - 1] - instants[0]);
            rythme_fin =
                1000.0 * static_cast<double>(dixieme - 1) / (instants.back() - instants[instants.size() - dixieme]);
        }
        textes = static_cast<double>(voiles.textes.size());
        progres = 0;
        for (const QString& t : voiles.textes)
            if (t.startsWith(u("Import… "))) ++progres;
        std::fprintf(stderr, "[import] %s\n", qPrintable(page->bilan ? page->bilan->phrase() : u("aucun bilan")));
        if (!voiles.textes.isEmpty())
            std::fprintf(stderr, "[import] voile : « %s » … « %s »\n", qPrintable(voiles.textes.value(1)),
                         qPrintable(voiles.textes.last()));
        delete page.data();
        QCoreApplication::processEvents();
        Guet idle;
        idle.pendant([&] {
            QEventLoop boucle;
            QTimer::singleShot(static_cast<int>(std::min(duree, 60000.0)), &boucle, &QEventLoop::quit);
            boucle.exec();
        });
        repos = idle.plus_long_ms;
        p.relire_les_eleves();
        state.SetIterationTime(duree / 1000.0);
    }
    banc::rapporter(state, plus_long * static_cast<double>(state.iterations()),
                    base * static_cast<double>(state.iterations()), "analyse_ms", 100, crees);
    state.counters["repos_ms"] = repos;
    state.counters["a_creer"] = a_creer;
    state.counters["duree_s"] = duree / 1000.0;
    state.counters["textes_du_voile"] = textes;
    state.counters["textes_de_progres"] = progres;
    state.counters["ecritures_par_s_debut"] = rythme_debut;
    state.counters["ecritures_par_s_fin"] = rythme_fin;
    state.counters["rythme_fin_sur_debut"] = rythme_debut > 0 ? rythme_fin / rythme_debut : 0;
    std::fprintf(stderr, "[import] rythme : %.1f écritures/s sur le premier dixième, %.1f sur le dernier (%.2f)\n",
                 rythme_debut, rythme_fin, rythme_debut > 0 ? rythme_fin / rythme_debut : 0);
    std::fprintf(stderr,
                 "[import] %d lignes, %.0f à créer, %.0f créées en %.1f s ; plus long sans boucle %.1f ms "
                 "(analyse %.1f ms, boucle au repos %.1f ms, objectif 100 ms) ; %.0f textes du voile dont %.0f de "
                 "progrès\n",
                 n, a_creer, crees, duree / 1000.0, plus_long, base, repos, textes, progres);
}

}  // namespace

BENCHMARK(BM_ApercuDeVingtMilleDoublons)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportDeNouveauxEleves)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    return banc::principal_ecran(
        argc, argv,
        [] { ressource::poser_le_dossier_de_configuration(QDir::tempPath() + QStringLiteral("/banc-import")); },
        [] { courant().reset(); });
}
