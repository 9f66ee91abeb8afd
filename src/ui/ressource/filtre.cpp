/*
 * Builds a column's filter menu: sorts the values it is given, lists them with a tick each, and
 * turns the ticks back into the set of values to keep. The constructor fills `valeurs` and, from
 * it, `liste`; the search box and the "Tout" and "Rien" buttons then only hide or tick items of
 * that list. `cochees` reads the ticks when "Appliquer" is pressed. Choices leave through the
 * signals `trier` and `filtrer`, each followed by closing the menu.
 */
#include "ui/ressource/filtre.h"

#include "socle/texte.h"
#include "socle/valeurs.h"
#include "ui/kit/role.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <utility>
#include <vector>

namespace filtre {

namespace {

QPushButton* bouton(const QString& texte, const QString& role, QWidget* parent) {
    auto* b = new QPushButton(texte, parent);
    role::poser(b, role);
    return b;
}

}  // namespace

// Folds each distinct value once, before the sort, so that the comparison does not fold again at
// every step.
QStringList valeurs_triees(const QStringList& recues) {
    QStringList distinctes = recues;
    distinctes.removeDuplicates();
    std::vector<std::pair<QString, QString>> cles;  // (folded, value)
    cles.reserve(static_cast<std::size_t>(distinctes.size()));
    for (const QString& v : std::as_const(distinctes)) cles.emplace_back(texte::plat(v), v);
    std::sort(cles.begin(), cles.end(), [](const auto& a, const auto& b) {
        const bool vide_a = a.second == VIDE;
        const bool vide_b = b.second == VIDE;
        // When just one side is VIDE, `a` comes first exactly when `b` is the empty mark: ("Zoé",
        // VIDE) gives true, (VIDE, "Zoé") gives false.
        if (vide_a != vide_b) return vide_b;
        if (const int c = valeurs::comparer(a.first, b.first)) return c < 0;
        // Two values folded alike stand in the order of their own texts.
        return valeurs::comparer(a.second, b.second) < 0;
    });
    QStringList sortie;
    sortie.reserve(static_cast<qsizetype>(cles.size()));
    for (const auto& [plat, valeur] : cles) sortie << valeur;
    return sortie;
}

FiltreColonne::FiltreColonne(const QString& titre, const QStringList& recues, const Gardees& gardees, QWidget* parent)
    : QMenu(parent),
      valeurs(valeurs_triees(recues)) {
    auto* contenu = new QWidget(this);
    auto* disposition = new QVBoxLayout(contenu);
    disposition->setContentsMargins(10, 8, 10, 8);
    disposition->setSpacing(6);

    auto* tris = new QHBoxLayout();
    QPushButton* a_z = bouton(QStringLiteral("Trier A → Z"), QStringLiteral("discret"), contenu);
    QPushButton* z_a = bouton(QStringLiteral("Trier Z → A"), QStringLiteral("discret"), contenu);
    tris->addWidget(a_z);
    tris->addWidget(z_a);
    disposition->addLayout(tris);
    connect(a_z, &QPushButton::clicked, this, [this] {
        Q_EMIT trier(false);
        close();
    });
    connect(z_a, &QPushButton::clicked, this, [this] {
        Q_EMIT trier(true);
        close();
    });

    recherche = new QLineEdit(contenu);
    recherche->setPlaceholderText(QStringLiteral("Chercher dans « ") + titre + QStringLiteral(" »…"));
    recherche->setClearButtonEnabled(true);
    connect(recherche, &QLineEdit::textChanged, this, &FiltreColonne::montrer);
    disposition->addWidget(recherche);

    liste = new QListWidget(contenu);
    liste->setMinimumWidth(260);
    const auto n = static_cast<int>(valeurs.size());
    // 24 pixels a row, for at least 3 rows and at most 280 pixels: no value gives 72, 5 values
    // give 144, and 11 values (288) are already capped.
    liste->setMinimumHeight(std::min(280, 24 * std::max(3, n + 1)));
    // Only the first MAX_VALEURS get an item; `valeurs` stays whole, and `cochees` compares the
    // two sizes to tell that the list was cut.
    const int listees = std::min(n, MAX_VALEURS);
    for (int i = 0; i < listees; ++i) {
        const QString& v = valeurs[i];
        auto* item = new QListWidgetItem(v, liste);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(!gardees || gardees->contains(v) ? Qt::Checked : Qt::Unchecked);
    }
    disposition->addWidget(liste, 1);

    auto* pied = new QHBoxLayout();
    QPushButton* tout = bouton(QStringLiteral("Tout"), QStringLiteral("discret"), contenu);
    QPushButton* rien = bouton(QStringLiteral("Rien"), QStringLiteral("discret"), contenu);
    QPushButton* appliquer_ = bouton(QStringLiteral("Appliquer"), QStringLiteral("principal"), contenu);
    pied->addWidget(tout);
    pied->addWidget(rien);
    pied->addStretch(1);
    pied->addWidget(appliquer_);
    disposition->addLayout(pied);
    connect(tout, &QPushButton::clicked, this, [this] { cocher(true); });
    connect(rien, &QPushButton::clicked, this, [this] { cocher(false); });
    connect(appliquer_, &QPushButton::clicked, this, &FiltreColonne::appliquer);

    auto* action = new QWidgetAction(this);
    action->setDefaultWidget(contenu);
    addAction(action);
}

void FiltreColonne::ouvrir_sous(const QPoint& point) {
    popup(point);
    recherche->setFocus(Qt::PopupFocusReason);
}

// Hidden rows count like the others: a search narrows what is seen, never what is kept.
Gardees FiltreColonne::cochees() const {
    QSet<QString> cochees_;
    QSet<QString> decochees;
    for (int i = 0; i < liste->count(); ++i) {
        const QListWidgetItem* item = liste->item(i);
        (item->checkState() == Qt::Checked ? cochees_ : decochees).insert(item->text());
    }
    if (decochees.isEmpty()) return std::nullopt;
    if (valeurs.size() <= liste->count()) return cochees_;
    // The list is cut: the values beyond it were never shown, so nobody unticked them.
    QSet<QString> gardees(valeurs.begin(), valeurs.end());
    // With 450 values, 400 of them listed and 2 unticked, the set kept holds 448.
    for (const QString& v : std::as_const(decochees)) gardees.remove(v);
    return gardees;
}

void FiltreColonne::appliquer() {
    Q_EMIT filtrer(cochees());
    close();
}

// A row stays when its folded text contains every word typed, in whatever order; with no word,
// `all_of` is true and all rows show again.
void FiltreColonne::montrer(const QString& terme) {
    const QStringList mots = valeurs::mots(texte::plat(terme));
    for (int i = 0; i < liste->count(); ++i) {
        QListWidgetItem* item = liste->item(i);
        const QString plat = texte::plat(item->text());
        const bool garde =
            std::all_of(mots.begin(), mots.end(), [&](const QString& mot) { return plat.contains(mot); });
        item->setHidden(!garde);
    }
}

// Touches only the rows the search leaves visible, so "Rien", then a search, then "Tout" keeps
// just the values found.
void FiltreColonne::cocher(bool etat) {
    for (int i = 0; i < liste->count(); ++i) {
        QListWidgetItem* item = liste->item(i);
        if (!item->isHidden()) item->setCheckState(etat ? Qt::Checked : Qt::Unchecked);
    }
}

}  // namespace filtre
