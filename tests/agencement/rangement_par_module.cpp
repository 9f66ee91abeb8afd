// CTest label: maison_en_ordre
// Each test is in the folder of the module it tests, as its includes say: a test of
// tests/<layer>/<M>/ includes a header of a folder M of the sources (src/ at any depth, or
// instance/ for the demo instance's tests), or a helper of its own folder that does, or a helper
// of the tests of M in another folder ("ui/fiche/commun.h") or M's accessor
// ("soutien/acces/M.h"); under tests/ui/, a folder of the widget kit or of a core module holds
// only tests that reach no screen's folder (a test of a screen goes to the screen's folder). A test that drives a built
// program from outside is left to its folder: the instance's tests through its HTTP, a test that runs the whole
// workstation (soutien::programme_bureau), a test that reaches a demo instance with only the base types of socle. The
// few tests of no single module are listed with their reason.
#include "soutien/soutien.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

const QStringList couches = {QStringLiteral("noyau"), QStringLiteral("api"), QStringLiteral("ui"),
                             QStringLiteral("instance")};

QString lire(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// The quoted includes of a text.
QStringList inclusions(const QString& texte) {
    static const QRegularExpression inclusion(QStringLiteral(R"re(^[ \t]*#[ \t]*include[ \t]+"([^"]+)")re"),
                                              QRegularExpression::MultilineOption);
    QStringList r;
    for (auto m = inclusion.globalMatch(texte); m.hasNext();) r << m.next().captured(1);
    return r;
}

// The helpers of `racine`/tests/soutien ("soutien/…") that include one of `depart`, themselves or
// through another, and `depart` itself.
QSet<QString> qui_incluent(const QString& racine, const QSet<QString>& depart) {
    const QString soutien = racine + QStringLiteral("/tests/soutien");
    QMap<QString, QStringList> inclus;
    QDirIterator it(soutien, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString chemin = it.next();
        const QString nom = QStringLiteral("soutien/") + QDir(soutien).relativeFilePath(chemin);
        const QString dossier = QFileInfo(nom).path();
        for (const QString& i : inclusions(lire(chemin))) inclus[nom] << (i.contains(u'/') ? i : dossier + u'/' + i);
    }
    QSet<QString> r = depart;
    for (bool ajoute = true; ajoute;) {
        ajoute = false;
        for (auto i = inclus.begin(); i != inclus.end(); ++i)
            if (!r.contains(i.key()) &&
                std::any_of(i.value().begin(), i.value().end(), [&](const QString& x) { return r.contains(x); })) {
                r.insert(i.key());
                ajoute = true;
            }
    }
    return r;
}

// What a test reaches by its includes.
struct Portee {
    QSet<QString> modules;      // the folders of the sources and the modules of tests' helpers
    bool programme = false;     // a demo instance or the workstation started by a helper
    bool poste_entier = false;  // the whole workstation run as a program
};

// What is filed away from its module under `racine`/tests, each "lieu : ce qui ne va pas", sorted;
// `permis` names the tests of no single module (path from the root -> why).
QStringList hors_de_leur_module(const QString& racine, const QMap<QString, QString>& permis) {
    static const QRegularExpression essai(QStringLiteral(R"(^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST)\s*\()"),
                                          QRegularExpression::MultilineOption);
    static const QRegularExpression aide_d_essais(QStringLiteral(R"(^(noyau|api|ui|instance)/([^/]+)/[^/]+$)"));
    static const QRegularExpression poste_lance(QStringLiteral(R"(\bprogramme_bureau\s*\()"));
    const QSet<QString> lanceurs = qui_incluent(racine, {QStringLiteral("soutien/instance_demo.h")});
    // The screens' folders: every folder of src/ui but the widget kit.
    QSet<QString> ecrans;
    for (const QString& d : QDir(racine + QStringLiteral("/src/ui")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (d != QLatin1String("kit")) ecrans.insert(d);
    QStringList fautes;
    QSet<QString> servis;
    for (const QString& couche : couches) {
        const QDir dossier_couche(racine + QStringLiteral("/tests/") + couche);
        for (const QString& module : dossier_couche.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QDir d(dossier_couche.filePath(module));
            QMap<QString, QString> textes;
            for (const QString& f : d.entryList({QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files))
                textes[f] = lire(d.filePath(f));
            const QString prefixe = couche + u'/' + module + u'/';
            std::function<void(const QString&, QSet<QString>&, Portee&)> parcourir =
                [&](const QString& fichier, QSet<QString>& vus, Portee& p) {
                    p.poste_entier = p.poste_entier || textes.value(fichier).contains(poste_lance);
                    for (const QString& i : inclusions(textes.value(fichier))) {
                        QString local;
                        if (textes.contains(i))
                            local = i;
                        else if (i.startsWith(prefixe) && textes.contains(i.mid(prefixe.size())))
                            local = i.mid(prefixe.size());
                        if (!local.isEmpty()) {
                            if (!vus.contains(local)) {
                                vus.insert(local);
                                parcourir(local, vus, p);
                            }
                            continue;
                        }
                        if (i.startsWith(QLatin1String("soutien/acces/"))) {
                            p.modules.insert(QFileInfo(i).completeBaseName());
                            continue;
                        }
                        if (i.startsWith(QLatin1String("soutien/"))) {
                            p.programme = p.programme || lanceurs.contains(i);
                            continue;
                        }
                        if (const auto m = aide_d_essais.match(i);
                            m.hasMatch() && QFileInfo::exists(racine + QStringLiteral("/tests/") + i)) {
                            p.modules.insert(m.captured(2));
                            continue;
                        }
                        QStringList bases = {QStringLiteral("/src/")};
                        if (couche == QLatin1String("instance")) bases << QStringLiteral("/instance/");
                        for (const QString& base : bases)
                            if (const QFileInfo en_tete(racine + base + i); en_tete.isFile()) {
                                p.modules.insert(en_tete.dir().dirName());
                                break;
                            }
                    }
                };
            for (auto t = textes.begin(); t != textes.end(); ++t) {
                if (!t.key().endsWith(QLatin1String(".cpp")) || !t.value().contains(essai)) continue;
                Portee p;
                QSet<QString> vus{t.key()};
                parcourir(t.key(), vus, p);
                if (p.poste_entier) continue;
                // Under tests/ui/, a folder that is not a screen's (the kit, a core module) holds
                // the tests of that module alone: one that reaches a screen tests the screen.
                const QSet<QString> ecrans_atteints =
                    couche == QLatin1String("ui") && !ecrans.contains(module) ? p.modules & ecrans : QSet<QString>();
                if (p.modules.contains(module) && ecrans_atteints.isEmpty()) continue;
                const QSet<QString> socle{QStringLiteral("socle")};
                if (p.programme && (couche == QLatin1String("instance") || (p.modules - socle).isEmpty())) continue;
                const QString lieu = QStringLiteral("tests/") + prefixe + t.key();
                if (permis.contains(lieu)) {
                    servis.insert(lieu);
                    continue;
                }
                QStringList atteints(p.modules.begin(), p.modules.end());
                atteints.sort();
                if (p.modules.contains(module)) {
                    QStringList ecrans_nommes(ecrans_atteints.begin(), ecrans_atteints.end());
                    ecrans_nommes.sort();
                    fautes << QStringLiteral("%1 : atteint l'écran %2 : il va dans le dossier de l'écran qu'il "
                                             "essaie, %3 n'essaie que ce qui ne montre aucun écran")
                                  .arg(lieu, ecrans_nommes.join(QStringLiteral(", ")), module);
                    continue;
                }
                fautes << (atteints.isEmpty()
                               ? QStringLiteral("%1 : n'inclut rien des sources, ni une aide qui en inclue").arg(lieu)
                               : QStringLiteral("%1 : n'inclut aucun en-tête de %2 ni une aide de ses essais : il va "
                                                "dans le dossier du module qu'il essaie (il atteint %3)")
                                     .arg(lieu, module, atteints.join(QStringLiteral(", "))));
            }
        }
    }
    for (auto p = permis.begin(); p != permis.end(); ++p) {
        if (p.value().trimmed().isEmpty()) fautes << QStringLiteral("%1 : permis sans raison").arg(p.key());
        if (servis.contains(p.key())) continue;
        fautes << (QFileInfo::exists(racine + u'/' + p.key())
                       ? QStringLiteral("%1 : est à sa place, à ôter de la liste des permis").arg(p.key())
                       : QStringLiteral("%1 : dans la liste des permis mais absent de l'arbre").arg(p.key()));
    }
    fautes.sort();
    return fautes;
}

// The tests of no single module, and why.
const QMap<QString, QString> permis_de_l_arbre = {
    {QStringLiteral("tests/ui/cadre/documents.cpp"),
     QStringLiteral("le README et le manuel lus comme des fichiers, avec les images que les essais écrivent")},
    {QStringLiteral("tests/ui/cadre/documents_recettes.cpp"),
     QStringLiteral("les recettes des images du README et du manuel, et leurs liens vers un titre, lus comme des "
                    "fichiers")},
    {QStringLiteral("tests/ui/cadre/liaison_perdue.cpp"),
     QStringLiteral("l'espace de travail entier (soutien/banc_des_parcours.h) devant une instance qui ne répond "
                    "plus : la barre d'état et les écrans qui s'ouvrent encore")},
    {QStringLiteral("tests/ui/etablissement/famille_dans_le_groupe_ecrans.cpp"),
     QStringLiteral("un élève de plusieurs écoles du groupe tel que chaque lieu le montre (la fiche, le formulaire "
                    "d'encaissement) contre le calcul de l'essai, sur les paiements de la classe")},
    {QStringLiteral("tests/ui/enseignant/moyennes_exactes.cpp"),
     QStringLiteral("une moyenne et un rang tels que chaque lieu les montre (grille, bulletin, fiche) contre le "
                    "calcul de l'essai")},
    {QStringLiteral("tests/ui/enseignant/pages_de_l_enseignant.cpp"),
     QStringLiteral("chaque page du menu de l'enseignant, ouverte par le rail : les écrans viennent du registre, "
                    "aucun n'est inclus")},
};

QString fautif() { return soutien::sources() + QStringLiteral("/tests/agencement/fautif_rangement"); }

}  // namespace

TEST(RangementParModule, ChaqueEssaiInclutLeModuleDeSonDossier) {
    const QStringList fautes = hors_de_leur_module(soutien::sources(), permis_de_l_arbre);
    EXPECT_TRUE(fautes.isEmpty()) << qPrintable(fautes.join(u'\n'));
}

// The check refuses a small tree, naming each fault and only the faults: a test including another
// module's header, another folder's helper, another module's accessor, a screen beside a demo
// instance, nothing of the sources; and a permit that is not needed, one for a file that is gone,
// one without a reason; a test of the kit or of a core module under tests/ui/ that reaches a
// screen too. It accepts a test including its module's header or its folder's helper (a screen's
// test reaching the kit and another screen among them),
// an instance's test over HTTP, a test of the whole workstation, a helper without tests, a
// permitted test.
TEST(RangementParModule, NommeChaqueFauteDUnArbreFautif) {
    const QMap<QString, QString> permis = {
        {QStringLiteral("tests/ui/kit/permis.cpp"), QStringLiteral("essaie plusieurs écrans à la fois")},
        {QStringLiteral("tests/ui/fiche/bien.cpp"), QStringLiteral("n'en a pas besoin")},
        {QStringLiteral("tests/ui/kit/disparu.cpp"), QStringLiteral("n'existe plus")},
        {QStringLiteral("tests/ui/kit/sans_raison.cpp"), QStringLiteral(" ")},
    };
    const QString ailleurs = QStringLiteral(" ni une aide de ses essais : il va dans le dossier du module qu'il "
                                            "essaie (il atteint %1)");
    QStringList attendues = {
        QStringLiteral("tests/ui/kit/fiche_mal_rangee.cpp : n'inclut aucun en-tête de kit") +
            ailleurs.arg(QStringLiteral("fiche, socle")),
        QStringLiteral("tests/ui/kit/aide_d_ailleurs.cpp : n'inclut aucun en-tête de kit") +
            ailleurs.arg(QStringLiteral("fiche")),
        QStringLiteral("tests/ui/kit/accesseur.cpp : n'inclut aucun en-tête de kit") +
            ailleurs.arg(QStringLiteral("fiche")),
        QStringLiteral("tests/ui/kit/ecran_et_instance.cpp : n'inclut aucun en-tête de kit") +
            ailleurs.arg(QStringLiteral("fiche")),
        QStringLiteral("tests/instance/serveur/routes_en_direct.cpp : n'inclut aucun en-tête de serveur") +
            ailleurs.arg(QStringLiteral("routes")),
        QStringLiteral("tests/ui/kit/vide.cpp : n'inclut rien des sources, ni une aide qui en inclue"),
        QStringLiteral("tests/ui/kit/ecran_sous_le_kit.cpp : atteint l'écran fiche : il va dans le dossier de "
                       "l'écran qu'il essaie, kit n'essaie que ce qui ne montre aucun écran"),
        QStringLiteral("tests/ui/socle/ecran_sous_le_socle.cpp : atteint l'écran fiche : il va dans le dossier "
                       "de l'écran qu'il essaie, socle n'essaie que ce qui ne montre aucun écran"),
        QStringLiteral("tests/ui/fiche/bien.cpp : est à sa place, à ôter de la liste des permis"),
        QStringLiteral("tests/ui/kit/disparu.cpp : dans la liste des permis mais absent de l'arbre"),
        QStringLiteral("tests/ui/kit/sans_raison.cpp : permis sans raison"),
    };
    attendues.sort();
    EXPECT_EQ(hors_de_leur_module(fautif(), permis).join(u'\n').toStdString(), attendues.join(u'\n').toStdString());
    // Without its permit, the permitted test is a fault as well.
    EXPECT_TRUE(hors_de_leur_module(fautif(), {})
                    .contains(QStringLiteral("tests/ui/kit/permis.cpp : n'inclut aucun "
                                             "en-tête de kit") +
                              ailleurs.arg(QStringLiteral("fiche"))));
}
