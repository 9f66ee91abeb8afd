// CTest label: ecrans_au_clavier
// The check that a screen's tests do what a person does: over the labels of `tests/ui` under a
// root (a file's label is named on its first line, "// CTest label: x", else it is its folder's
// name), the files of each label of a screen must send key or mouse events (QTest's own, or through a helper
// of `tests/soutien` that sends them), and must not reach past the widgets where the workspace
// would: a screen's loader or gestures called by hand, a private handler called through the
// test's accessor, a widget clicked, typed into or moved by a setter, a signal emitted.
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace clavier {

// A direct setting kept where no person can act: in `lieu` (a label of tests/ui, one of its
// files "etiquette/fichier.cpp", or "*" for every label), the call `appel` (its name, as the
// fault names it), and why; beyond `fois` calls in one file, the next ones are faults again.
struct Permis {
    QString lieu;
    QString appel;
    QString raison;
    int fois = 0;  // how many such calls it covers in each file, 0 for any number
};

struct Regles {
    QMap<QString, QString> pas_des_ecrans;  // label -> why it holds no screen's test
    QMap<QString, QString> a_convertir;     // label -> what it still does by hand
    std::vector<Permis> permis;
};

// What the check found in the files of one label of a screen.
struct Compte {
    int gestes = 0;    // key and mouse events, direct or through a helper
    int reglages = 0;  // direct settings and calls, permitted or not
};

inline QString lire(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// The text with its comments and the insides of its literals blanked out, of the same length and
// with the same line breaks, so that a match's offset gives its line.
inline QString code_seul(const QString& texte) {
    QString r = texte;
    enum { code, ligne, bloc, chaine, caractere, brute } etat = code;
    QString fin_brute;
    for (qsizetype i = 0; i < r.size(); ++i) {
        const QChar c = r[i];
        const QChar suivant = i + 1 < r.size() ? r[i + 1] : QChar();
        switch (etat) {
        case code:
            if (c == u'/' && suivant == u'/') {
                etat = ligne;
                r[i] = u' ';
            } else if (c == u'/' && suivant == u'*') {
                etat = bloc;
                r[i] = u' ';
            } else if (c == u'R' && suivant == u'"') {
                const qsizetype ouvrante = r.indexOf(u'(', i + 2);
                if (ouvrante < 0) break;
                fin_brute = u')' + r.mid(i + 2, ouvrante - i - 2) + u'"';
                etat = brute;
                i = ouvrante;
            } else if (c == u'"') {
                etat = chaine;
            } else if (c == u'\'' && !(i > 0 && r[i - 1].isLetterOrNumber())) {
                etat = caractere;
            }
            break;
        case ligne:
            if (c == u'\n')
                etat = code;
            else
                r[i] = u' ';
            break;
        case bloc:
            if (c == u'*' && suivant == u'/') {
                r[i] = r[i + 1] = u' ';
                ++i;
                etat = code;
            } else if (c != u'\n') {
                r[i] = u' ';
            }
            break;
        case chaine:
        case caractere:
            if (c == u'\\') {
                r[i] = u' ';
                if (i + 1 < r.size() && r[i + 1] != u'\n') r[i + 1] = u' ';
                ++i;
            } else if ((etat == chaine && c == u'"') || (etat == caractere && c == u'\'')) {
                etat = code;
            } else if (c != u'\n') {
                r[i] = u' ';
            }
            break;
        case brute:
            if (r.mid(i, fin_brute.size()) == fin_brute) {
                i += fin_brute.size() - 1;
                etat = code;
            } else if (c != u'\n') {
                r[i] = u' ';
            }
            break;
        }
    }
    return r;
}

// QTest's key and mouse events, and the events a test posts or sends as the platform does.
inline const QRegularExpression& motif_geste() {
    static const QRegularExpression m(QStringLiteral(
        R"(\bQTest::(?:keyClicks?|keyPress|keyRelease|keyEvent|keySequence|sendKeyEvent|mouseClick|mouseDClick|)"
        R"(mousePress|mouseRelease|mouseMove|wheel)\s*\(|\bnew\s+Q(?:Wheel|ContextMenu)Event\b|)"
        R"(\bQ(?:Mouse|Key|Wheel|ContextMenu)Event\s+\w+\s*[({])"));
    return m;
}

// The functions defined in `texte`: name -> body (the braces' inside). A definition is a line
// that names a function and opens its body; control statements are not.
inline QMap<QString, QString> fonctions(const QString& code) {
    static const QRegularExpression tete(
        QStringLiteral(R"(^[ \t]*(?:(?:inline|static|constexpr|template\s*<[^>\n]*>)\s+)*[\w:<>,*& \t]*?\b(\w+)\s*\()"
                       R"((?:[^;{}]|\{\})*\)\s*(?:const\s*)?(?:->\s*[\w:<>*&]+\s*)?\{)"),
        QRegularExpression::MultilineOption);
    static const QSet<QString> mots = {QStringLiteral("if"),     QStringLiteral("for"),   QStringLiteral("while"),
                                       QStringLiteral("switch"), QStringLiteral("catch"), QStringLiteral("return")};
    QMap<QString, QString> r;
    auto it = tete.globalMatch(code);
    while (it.hasNext()) {
        const auto m = it.next();
        if (mots.contains(m.captured(1))) continue;
        const qsizetype debut = m.capturedEnd(0);
        int profondeur = 1;
        qsizetype i = debut;
        for (; i < code.size() && profondeur > 0; ++i) {
            if (code[i] == u'{') ++profondeur;
            if (code[i] == u'}') --profondeur;
        }
        r[m.captured(1)] += code.mid(debut, i - debut);
    }
    return r;
}

// The helpers of `tests/soutien` that send key or mouse events, themselves or through another:
// name -> the headers ("soutien/…") that define it.
inline QMap<QString, QSet<QString>> aides_qui_gestent(const QString& racine) {
    const QString soutien = racine + QStringLiteral("/tests/soutien");
    QMap<QString, QString> corps;
    QMap<QString, QSet<QString>> entetes;
    QDirIterator it(soutien, {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString chemin = it.next();
        const QString entete = QStringLiteral("soutien/") + QDir(soutien).relativeFilePath(chemin);
        const QMap<QString, QString> f = fonctions(code_seul(lire(chemin)));
        for (auto i = f.begin(); i != f.end(); ++i) {
            corps[i.key()] += i.value();
            entetes[i.key()].insert(entete);
        }
    }
    QMap<QString, QSet<QString>> r;
    for (bool ajoute = true; ajoute;) {
        ajoute = false;
        for (auto i = corps.begin(); i != corps.end(); ++i) {
            if (r.contains(i.key())) continue;
            bool geste = i.value().contains(motif_geste());
            for (auto autre = r.begin(); !geste && autre != r.end(); ++autre)
                // A call, with template arguments or not (`ouvrir_du_menu<Ecran>(`).
                geste = i.value().contains(
                    QRegularExpression(QStringLiteral(R"(\b%1\s*(<[^;(){}]*>)?\s*\()").arg(autre.key())));
            if (geste) {
                r[i.key()] = entetes[i.key()];
                ajoute = true;
            }
        }
    }
    return r;
}

// The private methods the tests' accessors forward (`o->_x(`), as opposed to the fields they
// hand out (`o->_x;`). A name that is a field somewhere is taken for a field.
inline QSet<QString> methodes_privees(const QString& racine) {
    static const QRegularExpression appel(QStringLiteral(R"(o->(_\w+)\s*\()"));
    static const QRegularExpression champ(QStringLiteral(R"(o->(_\w+)\s*;)"));
    QSet<QString> methodes, champs;
    QDirIterator it(racine + QStringLiteral("/tests/soutien/acces"), {QStringLiteral("*.h")}, QDir::Files);
    while (it.hasNext()) {
        const QString code = code_seul(lire(it.next()));
        for (auto m = appel.globalMatch(code); m.hasNext();) methodes.insert(m.next().captured(1));
        for (auto m = champ.globalMatch(code); m.hasNext();) champs.insert(m.next().captured(1));
    }
    return methodes - champs;
}

// The public handlers of the screens: the members of a class of src/ui that one of its widgets'
// signals is connected to (`connect(…, this, &Classe::membre)`), which a test calls only by
// acting on that widget. Qt's own classes are not screens.
inline QSet<QString> traitants_publics(const QString& racine) {
    static const QRegularExpression lien(QStringLiteral(R"(\bconnect\s*\([^;]*?,\s*\w+\s*,\s*&(\w+)::(\w+)\s*\))"));
    QSet<QString> r;
    QDirIterator it(racine + QStringLiteral("/src/ui"), {QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        for (auto m = lien.globalMatch(code_seul(lire(it.next()))); m.hasNext();) {
            const auto t = m.next();
            if (!t.captured(1).startsWith(u'Q') && !t.captured(2).startsWith(u'_')) r.insert(t.captured(2));
        }
    return r;
}

// The label a test file names on its first line, or else its folder's name.
inline QString etiquette_de(const QString& chemin) {
    static const QRegularExpression entete(QStringLiteral(R"(^// CTest label: ([a-z0-9_]+)\n)"));
    const auto m = entete.match(lire(chemin));
    return m.hasMatch() ? m.captured(1) : QFileInfo(chemin).dir().dirName();
}

// The files of `ui` (tests/ui under a root) by label, each as its path under `ui`, in order.
inline QMap<QString, QStringList> fichiers_par_etiquette(const QString& ui) {
    QMap<QString, QStringList> r;
    for (const QString& dossier : QDir(ui).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        for (const QString& fichier :
             QDir(ui + u'/' + dossier)
                 .entryList({QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDir::Name))
            r[etiquette_de(ui + u'/' + dossier + u'/' + fichier)] << dossier + u'/' + fichier;
    return r;
}

// Where a label's files are: "tests/ui/x" when they are all in a folder of its name, else the label
// and its folders, "x (tests/ui/a, tests/ui/b)".
inline QString lieu_de(const QString& etiquette, const QStringList& fichiers) {
    QStringList dossiers;
    for (const QString& f : fichiers)
        if (const QString d = QStringLiteral("tests/ui/") + QFileInfo(f).path(); !dossiers.contains(d)) dossiers << d;
    if (dossiers == QStringList{QStringLiteral("tests/ui/") + etiquette}) return dossiers.first();
    return QStringLiteral("%1 (%2)").arg(etiquette, dossiers.join(QStringLiteral(", ")));
}

// The faults over `racine/tests/ui` under `regles`, each "lieu : ce qui ne va pas", sorted; the
// count of each label checked goes to `comptes` when given.
inline QStringList fautes(const QString& racine, const Regles& regles, QMap<QString, Compte>* comptes = nullptr) {
    static const QRegularExpression chargeur(
        QStringLiteral(R"((?:\.|->)\s*(charger|recharger|enregistrer|exporter|valider)\s*\()"));
    static const QRegularExpression geste_de_widget(
        QStringLiteral(R"((?:\.|->)\s*(click|animateClick|trigger|toggle)\s*\(\s*\))"));
    static const QRegularExpression reglage(
        QStringLiteral(R"((?:\.|->)\s*(setCurrentIndex|setCurrentRow|setCurrentCell|setCurrentItem|setCurrentText|)"
                       R"(setText|setPlainText|setChecked|setValue|setDate|setTime|setDateTime|setSelected|selectRow|)"
                       R"(setCurrentDate|setEditText|setCheckState)\s*\()"));
    static const QRegularExpression signal(QStringLiteral(R"(\b(emit|Q_EMIT)\b)"));
    static const QRegularExpression prive(
        QStringLiteral(R"((?:\.|->)\s*(_\w+)\s*\(\s*\)\s*(=)(?!=)|(?:\.|->)\s*(_\w+)\s*\()"));

    const QString ui = racine + QStringLiteral("/tests/ui");
    static const QRegularExpression inclusion(QStringLiteral(R"re(#include\s+"(soutien/[^"]+)")re"));
    const QMap<QString, QSet<QString>> aides = aides_qui_gestent(racine);
    const QSet<QString> methodes = methodes_privees(racine);
    QString noms_traitants;
    for (const QString& t : traitants_publics(racine))
        noms_traitants += (noms_traitants.isEmpty() ? QString() : QStringLiteral("|")) + t;
    const QRegularExpression traitant(QStringLiteral(R"((?:\.|->)\s*(%1)\s*\()").arg(noms_traitants));

    QStringList r;
    const QMap<QString, QStringList> par_etiquette = fichiers_par_etiquette(ui);
    const QStringList dossiers = par_etiquette.keys();
    for (const QString& liste : {QStringLiteral("pas_des_ecrans"), QStringLiteral("a_convertir")}) {
        const QMap<QString, QString>& l =
            liste == QLatin1String("pas_des_ecrans") ? regles.pas_des_ecrans : regles.a_convertir;
        for (auto i = l.begin(); i != l.end(); ++i) {
            if (!dossiers.contains(i.key()))
                r << QStringLiteral("%1 : dans la liste %2 mais absent de tests/ui").arg(i.key(), liste);
            if (i.value().trimmed().isEmpty())
                r << QStringLiteral("%1 : dans la liste %2 sans raison").arg(i.key(), liste);
        }
    }
    for (const Permis& p : regles.permis)
        if (p.raison.trimmed().isEmpty()) r << QStringLiteral("%1 : %2 permis sans raison").arg(p.lieu, p.appel);

    for (const QString& dossier : dossiers) {
        if (regles.pas_des_ecrans.contains(dossier)) {
            if (regles.a_convertir.contains(dossier))
                r << QStringLiteral("%1 : à la fois dans pas_des_ecrans et dans a_convertir").arg(dossier);
            continue;
        }
        QStringList siennes;
        Compte compte;
        const QStringList fichiers = par_etiquette.value(dossier);
        // The helpers this label can call: those of the shared headers one of its files includes.
        QSet<QString> incluses;
        for (const QString& fichier : fichiers)
            for (auto m = inclusion.globalMatch(lire(ui + u'/' + fichier)); m.hasNext();)
                incluses.insert(m.next().captured(1));
        QString siennes_aides;
        for (auto a = aides.begin(); a != aides.end(); ++a)
            if (a.value().intersects(incluses))
                siennes_aides += (siennes_aides.isEmpty() ? QString() : QStringLiteral("|")) + a.key();
        const QRegularExpression appel_d_aide(
            QStringLiteral(R"((?<![\w.>:])(?:\w+::)*(?:%1)\s*\()").arg(siennes_aides));
        for (const QString& fichier : fichiers) {
            const QString lieu = dossier + u'/' + QFileInfo(fichier).fileName();
            const QString code = code_seul(lire(ui + u'/' + fichier));
            compte.gestes += static_cast<int>(code.count(motif_geste()));
            if (!siennes_aides.isEmpty()) compte.gestes += static_cast<int>(code.count(appel_d_aide));
            std::vector<int> servis(regles.permis.size(), 0);
            auto signaler = [&](qsizetype ou, const QString& appel, const QString& quoi) {
                ++compte.reglages;
                for (std::size_t k = 0; k < regles.permis.size(); ++k) {
                    const Permis& p = regles.permis[k];
                    if (p.appel != appel || !(p.lieu == dossier || p.lieu == lieu || p.lieu == u'*')) continue;
                    if (p.fois == 0 || ++servis[k] <= p.fois) return;
                }
                const int ligne = static_cast<int>(code.left(ou).count(u'\n')) + 1;
                siennes << QStringLiteral("tests/ui/%1:%2 : %3 (%4)").arg(fichier).arg(ligne).arg(appel, quoi);
            };
            for (auto m = chargeur.globalMatch(code); m.hasNext();) {
                const auto t = m.next();
                signaler(t.capturedStart(1), t.captured(1) + QStringLiteral("()"),
                         QStringLiteral("appelé à la main, là où l'espace de travail l'appelle"));
            }
            if (!noms_traitants.isEmpty())
                for (auto m = traitant.globalMatch(code); m.hasNext();) {
                    const auto t = m.next();
                    if (chargeur.match(code, t.capturedStart(0)).capturedStart(0) == t.capturedStart(0)) continue;
                    signaler(t.capturedStart(1), t.captured(1) + QStringLiteral("()"),
                             QStringLiteral("le traitant d'un widget de l'écran appelé à la main"));
                }
            for (auto m = geste_de_widget.globalMatch(code); m.hasNext();) {
                const auto t = m.next();
                signaler(t.capturedStart(1), t.captured(1) + QStringLiteral("()"),
                         QStringLiteral("un widget actionné sans clavier ni souris"));
            }
            for (auto m = reglage.globalMatch(code); m.hasNext();) {
                const auto t = m.next();
                signaler(t.capturedStart(1), t.captured(1) + QStringLiteral("()"),
                         QStringLiteral("un widget réglé sans clavier ni souris"));
            }
            for (auto m = signal.globalMatch(code); m.hasNext();) {
                const auto t = m.next();
                signaler(t.capturedStart(1), t.captured(1), QStringLiteral("un signal émis à la place d'un widget"));
            }
            for (auto m = prive.globalMatch(code); m.hasNext();) {
                const auto t = m.next();
                if (t.capturedLength(2) > 0)
                    signaler(t.capturedStart(1), t.captured(1) + QStringLiteral("() ="),
                             QStringLiteral("l'état privé d'un écran posé à la main"));
                else if (methodes.contains(t.captured(3)))
                    signaler(t.capturedStart(3), t.captured(3) + QStringLiteral("()"),
                             QStringLiteral("un traitant privé d'un écran appelé à la main"));
            }
        }
        if (comptes) (*comptes)[dossier] = compte;
        if (regles.a_convertir.contains(dossier)) {
            if (compte.gestes > 0 && siennes.isEmpty())
                r << QStringLiteral("%1 : passe le contrôle, à ôter de la liste a_convertir").arg(dossier);
            continue;
        }
        if (compte.gestes == 0)
            r << QStringLiteral("%1 : aucun geste du clavier ni de la souris").arg(lieu_de(dossier, fichiers));
        r += siennes;
    }
    r.sort();
    return r;
}

}  // namespace clavier
