/*
 * Builds the help page that lists keyboard shortcuts and mouse gestures. The constructor does all
 * the work: it makes one card per non-empty group of raccourcis::par_groupe, then fixed cards for
 * the palette, the right click and the mouse, the last two fed by CLICS_DROITS and SOURIS. Each
 * row is a Ligne of key widget, label and note; _touches or _clef makes the first, and _carte sets
 * the rows in a grid. textes reads the words back from the labels themselves, so it needs no
 * separate list.
 */
#include "ui/cadre/aide.h"
#include "socle/litteral.h"

#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace aide {

namespace {

using litteral::u;

// Plain text is forced because QLabel otherwise guesses, and could take a text for rich text. The
// object name is what the page's style sheet selects on ("Touche", "Ou"). The label has no parent
// until a layout adopts it.
QLabel* etiquette(const QString& texte, const char* nom = nullptr) {
    auto* l = new QLabel(texte);
    l->setTextFormat(Qt::PlainText);
    if (nom) l->setObjectName(QString::fromLatin1(nom));
    return l;
}

}  // namespace

// Each pair holds the place clicked, then what its menu offers; the page shows them in this order.
// The static list is built on the first call, so the returned reference stays valid.
const QList<std::pair<QString, QString>>& CLICS_DROITS() {
    static const QList<std::pair<QString, QString>> t = {
        {u("Une liste (élèves, inscriptions, notes…)"),
         u("ouvrir la fiche, modifier, les sous-pages, les décisions, le PDF, les gestes du métier (encaisser, faire "
           "l'appel, voir le reçu), copier, filtrer sur la valeur cliquée ou l'exclure, exporter la sélection, "
           "supprimer")},
        {u("Impayés, encaissements, notifications"),
         u("encaisser, relancer, la fiche de l'élève, voir le reçu, marquer lu, ouvrir")},
        {u("Grand livre, cahier de textes, paie, passage d'année"),
         u("le fil d'un compte, la séance, la fiche de paie en PDF, admis ou redouble sur la sélection")},
        {u("La grille des notes"), u("marquer absent, effacer la note, remplir la colonne")},
        {u("Le volet et le rail"), u("ouvrir un écran, en créer une ligne, actualiser")},
        {u("Le fil d'Ariane"), u("revenir à n'importe quel pas de l'historique")},
        {u("Une carte chiffrée"), u("voir le détail, copier la valeur")},
    };
    return t;
}

// Here the first text is the gesture and the second its effect.
const QList<std::pair<QString, QString>>& SOURIS() {
    static const QList<std::pair<QString, QString>> t = {
        {u("Double-clic sur une ligne"), u("l'ouvre — sa fiche quand elle en a une")},
        {u("Clic sur un titre de colonne"), u("trier, filtrer sur ses valeurs")},
        {u("Maj ou Ctrl + clic"), u("choisir plusieurs lignes : les gestes s'appliquent à toutes")},
        {u("Boutons précédent / suivant"), u("l'historique, comme dans un navigateur")},
    };
    return t;
}

// The keys quoted in the introduction are looked up in raccourcis, so they follow a change made
// there.
PageRaccourcis::PageRaccourcis(QWidget* parent)
    : modale::Page(u("Raccourcis clavier et souris"),
                   u("Le poste se mène au clavier : ces touches valent partout, et chaque menu du clic droit rappelle "
                     "la sienne. ") +
                       widgets::texte_de_touche(raccourcis::touche(QStringLiteral("palette"))) +
                       u(" ouvre la palette, ") + widgets::texte_de_touche(raccourcis::touche(QStringLiteral("aide"))) +
                       u(" cette page."),
                   parent) {
    setObjectName(QStringLiteral("PageRaccourcis"));
    const theme::Theme& t = theme::Theme::actuel();
    QStringList polices;
    // Each family is quoted so that a name containing spaces is read as one font in the style
    // sheet.
    for (const QString& famille : theme::familles(t.police_chiffre)) polices.append(u("\"") + famille + u("\""));
    // The two selectors match the names that _clef and _touches give to their labels; renaming one
    // side alone loses the styling. Theme colours are copied into the string at this point.
    setStyleSheet(u("QLabel#Touche { background: ") + t.fond_3 + u("; color: ") + t.texte + u("; border: 1px solid ") +
                  t.bord + u("; border-bottom-width: 2px; border-radius: 5px; padding: 1px 7px; font-family: ") +
                  polices.join(u(", ")) + u("; font-size: 12px; }QLabel#Ou { color: ") + t.texte_tenu +
                  u("; font-size: 11px; }"));
    QPushButton* fermer = bouton(u("Fermer"), QStringLiteral("principal"));
    connect(fermer, &QPushButton::clicked, this, &PageRaccourcis::accept);

    for (const auto& [groupe, rangs] : raccourcis::par_groupe()) {
        if (rangs.isEmpty()) continue;
        QList<Ligne> lignes;
        for (const raccourcis::Raccourci& r : rangs) lignes.append({_touches(&r), r.libelle, r.note});
        corps->addWidget(_carte(groupe, lignes));
    }
    // These keys belong to no Raccourci, so _touches gets a null pointer and the key to show,
    // while _clef prints symbols as they are.
    corps->addWidget(
        _carte(u("La palette"),
               {{_touches(nullptr, QStringLiteral("Ctrl+K")), u("Chercher dans toute l'école"),
                 u("un nom, un matricule, un téléphone, un numéro de reçu — sans réseau")},
                {_clef(QStringLiteral(">")), u("Les commandes seules"), u("aller à un écran, créer, synchroniser…")},
                {_clef(QStringLiteral("@")), u("Changer d'école"), u("quand vous en avez plusieurs")},
                {_clef(QStringLiteral("#")), u("Les classes"), u("toutes, ou celles qui contiennent le mot tapé")},
                {_clef(u("↑ ↓")), u("Choisir"), u("Entrée agit, Échap referme")}}));
    QList<Ligne> clics;
    for (const auto& [ou, quoi] : CLICS_DROITS()) clics.append({_clef(u("Clic droit")), ou, quoi});
    corps->addWidget(_carte(u("Le clic droit"), clics));
    QList<Ligne> souris;
    for (const auto& [geste, effet] : SOURIS()) souris.append({_clef(u("Souris")), geste, effet});
    corps->addWidget(_carte(u("La souris"), souris));
    corps->addStretch(1);
}

QString PageRaccourcis::titre_court() const { return u("Raccourcis"); }

// The search goes down through the cards and covers every label below the page, key boxes and "ou"
// separators included.
QStringList PageRaccourcis::textes() const {
    QStringList t;
    for (const QLabel* l : findChildren<QLabel*>())
        if (!l->text().isEmpty()) t.append(l->text());
    return t;
}

QWidget* PageRaccourcis::_clef(const QString& texte) { return etiquette(texte, "Touche"); }

// A summary wins over the list of keys, and seule counts only when r is null. A summary
// "Ctrl+1…Ctrl+9" is split at the ellipsis, each half converted, and both rejoined in a single
// box; two separate keys give two boxes with "ou" between them. r is not kept after the call.
QWidget* PageRaccourcis::_touches(const raccourcis::Raccourci* r, const QString& seule) {
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    QStringList textes;
    if (r && !r->resume.isEmpty()) {
        QStringList morceaux;
        for (const QString& morceau : r->resume.split(u("…")))
            morceaux.append(widgets::texte_de_touche(morceau.trimmed()));
        textes.append(morceaux.join(u(" … ")));
    } else if (r) {
        for (const QString& touche : r->touches) textes.append(widgets::texte_de_touche(touche));
    } else {
        textes.append(widgets::texte_de_touche(seule));
    }
    for (qsizetype i = 0; i < textes.size(); ++i) {
        if (i > 0) h->addWidget(etiquette(u("ou"), "Ou"));
        h->addWidget(_clef(textes.at(i)));
    }
    // Takes up the spare width, so the key boxes stay together on the left.
    h->addStretch(1);
    return w;
}

// The first two columns have the same minimum widths in each card, which helps the cards line up,
// and the third takes the remaining width for the notes. The key widgets in lignes are placed in
// this grid, so a Ligne must not be reused for another card.
widgets::Carte* PageRaccourcis::_carte(const QString& titre, const QList<Ligne>& lignes) {
    auto* carte = new widgets::Carte(titre);
    auto* grille = new QGridLayout;
    grille->setHorizontalSpacing(18);
    grille->setVerticalSpacing(10);
    grille->setColumnMinimumWidth(0, LARGEUR_TOUCHES);
    grille->setColumnMinimumWidth(1, LARGEUR_LIBELLE);
    grille->setColumnStretch(0, 0);
    grille->setColumnStretch(1, 0);
    grille->setColumnStretch(2, 1);
    for (int i = 0; i < lignes.size(); ++i) {
        const auto& [touches, libelle, note] = lignes.at(i);
        auto* l = etiquette(libelle);
        l->setWordWrap(true);
        auto* n = etiquette(note);
        n->setWordWrap(true);
        n->setProperty("role", QStringLiteral("discret"));
        grille->addWidget(touches, i, 0, Qt::AlignTop);
        grille->addWidget(l, i, 1, Qt::AlignTop);
        grille->addWidget(n, i, 2, Qt::AlignTop);
    }
    carte->ajouter_rangee(grille);
    return carte;
}

}  // namespace aide
