// CTest label: cadres
// The searchable selector: folded multi-word matching, the keys of its open list and of its
// closed field, the size and place of the list.
#include "ui/kit/selecteur.h"
#include "soutien/clavier_souris.h"
#include "soutien/impression.h"
#include "soutien/selecteur_clavier.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

#include <memory>

using selecteur::Selecteur;

namespace {

void presser(QWidget* cible, int touche, const QString& texte = QString(),
             Qt::KeyboardModifiers modificateurs = Qt::NoModifier) {
    QKeyEvent appui(QEvent::KeyPress, touche, modificateurs, texte);
    QApplication::sendEvent(cible, &appui);
}

struct Banc {
    explicit Banc(const QStringList& libelles, int largeur = 200) {
        hote.resize(500, 400);
        auto* disposition = new QVBoxLayout(&hote);
        s = new Selecteur(&hote);
        disposition->addWidget(s);
        disposition->addStretch(1);
        for (const QString& l : libelles) s->addItem(l, l.toLower());
        s->setFixedWidth(largeur);
        hote.show();
        QObject::connect(s, &QComboBox::currentIndexChanged, [this](int i) { changements << i; });
        QObject::connect(s, &QComboBox::activated, [this](int) { ++actives; });
    }
    ~Banc() { s->hidePopup(); }
    QStringList gardees() const {
        QStringList sortie;
        for (int i = 0; i < s->filtre()->rowCount(); ++i) sortie << s->filtre()->index(i, 0).data().toString();
        return sortie;
    }
    int ligne_courante() const {
        const QModelIndex i = s->liste()->currentIndex();
        return i.isValid() ? i.row() : -1;
    }
    bool ouverte() const { return s->fenetre()->isVisible(); }

    QWidget hote;
    Selecteur* s;
    QList<int> changements;
    int actives = 0;
};

QStringList numerotees(int n) {
    QStringList sortie;
    for (int i = 0; i < n; ++i) sortie << QStringLiteral("Ligne %1").arg(i, 2, 10, QLatin1Char('0'));
    return sortie;
}

}  // namespace

TEST(Selecteur, MotsRepliesDansNImporteQuelOrdre) {
    Banc b({"Sciences économiques", "Éducation civique", "Mathématiques", "Écologie", "Sciences physiques"});
    struct Cas {
        QString recherche;
        QStringList attendu;
    };
    const Cas cas[] = {
        {"sci eco", {"Sciences économiques"}},
        {"eco sci", {"Sciences économiques"}},
        {"  ÉCO   sci ", {"Sciences économiques"}},
        {"écon", {"Sciences économiques"}},
        {"SCI", {"Sciences économiques", "Sciences physiques"}},
        {"eco", {"Sciences économiques", "Écologie"}},
        // Two words may match the same letters of a label.
        {"ique iqu", {"Sciences économiques", "Éducation civique", "Mathématiques", "Sciences physiques"}},
        {"sci zoo", {}},
        {"   ", {"Sciences économiques", "Éducation civique", "Mathématiques", "Écologie", "Sciences physiques"}},
    };
    b.s->showPopup();
    for (const Cas& c : cas) {
        soutien::taper(b.s->recherche(), c.recherche);
        EXPECT_EQ(b.gardees(), c.attendu) << c.recherche.toStdString();
    }
    // Rows added while words hold are filtered at once.
    soutien::taper(b.s->recherche(), QStringLiteral("eco"));
    b.s->addItem(QStringLiteral("Économie de gestion"));
    EXPECT_EQ(b.gardees().size(), 3);
}

TEST(Selecteur, TouchesDePageEtDeplacementBornes) {
    Banc b(numerotees(20));
    b.s->showPopup();
    ASSERT_TRUE(b.ouverte());
    QLineEdit* r = b.s->recherche();
    const auto depuis = [&](int ligne, int touche) {
        // To the row by the keys first: up to the top, then down to it.
        for (int i = 0; i < 3; ++i) presser(r, Qt::Key_PageUp);
        for (int i = 0; i < ligne; ++i) presser(r, Qt::Key_Down);
        EXPECT_EQ(b.ligne_courante(), ligne);
        presser(r, touche);
        return b.ligne_courante();
    };
    EXPECT_EQ(depuis(3, Qt::Key_PageDown), 11);
    EXPECT_EQ(depuis(15, Qt::Key_PageDown), 19);
    EXPECT_EQ(depuis(5, Qt::Key_PageUp), 0);
    EXPECT_EQ(depuis(19, Qt::Key_Down), 19);
    EXPECT_EQ(depuis(0, Qt::Key_Up), 0);
    EXPECT_EQ(depuis(7, Qt::Key_Down), 8);
    // From no current row, Down and Up both go to the first row.
    b.s->liste()->selectionModel()->clear();
    presser(r, Qt::Key_Up);
    EXPECT_EQ(b.ligne_courante(), 0);
    // Enter takes the highlighted row; the choice comes through currentIndexChanged alone.
    presser(r, Qt::Key_PageDown);
    presser(r, Qt::Key_Return);
    EXPECT_FALSE(b.ouverte());
    EXPECT_EQ(b.s->currentIndex(), 8);
    EXPECT_EQ(b.changements.last(), 8);
    EXPECT_EQ(b.actives, 0);
}

TEST(Selecteur, LigneCouranteALOuvertureEtAuFilDeLaFrappe) {
    Banc b({"Awa Diallo", "Bintou Koné", "Chaka Traoré", "Djeneba Coulibaly"});
    soutien::prendre(b.s, 2, &b.hote);
    b.changements.clear();
    b.s->showPopup();
    EXPECT_EQ(b.ligne_courante(), 2);  // the choice highlighted
    soutien::taper(b.s->recherche(), QStringLiteral("a"));
    EXPECT_EQ(b.gardees(), QStringList({"Awa Diallo", "Chaka Traoré", "Djeneba Coulibaly"}));
    EXPECT_EQ(b.ligne_courante(), 1);  // still the choice, now second
    soutien::taper(b.s->recherche(), QStringLiteral("ko"));
    EXPECT_EQ(b.ligne_courante(), 0);  // excluded: the first kept row
    // Taking the row that is already the choice changes nothing.
    soutien::taper(b.s->recherche(), QStringLiteral("chaka"));
    presser(b.s->recherche(), Qt::Key_Tab);
    EXPECT_FALSE(b.ouverte());
    EXPECT_EQ(b.s->currentIndex(), 2);
    EXPECT_TRUE(b.changements.isEmpty());

    // Escape after typing leaves the choice; the next opening starts with an empty search.
    b.s->showPopup();
    soutien::taper(b.s->recherche(), QStringLiteral("awa"));
    presser(b.s->recherche(), Qt::Key_Escape);
    EXPECT_FALSE(b.ouverte());
    EXPECT_EQ(b.s->currentIndex(), 2);
    b.s->showPopup();
    EXPECT_TRUE(b.s->recherche()->text().isEmpty());
    EXPECT_EQ(b.gardees().size(), 4);
    b.s->hidePopup();

    // Without a choice the first row is highlighted.
    b.s->setCurrentIndex(-1);
    b.s->showPopup();
    EXPECT_EQ(b.ligne_courante(), 0);
}

TEST(Selecteur, RechercheSansResultatEtSelecteurVide) {
    Banc vide({});
    vide.s->showPopup();
    EXPECT_TRUE(vide.ouverte());
    const int une_ligne = vide.s->liste()->height();
    presser(vide.s->recherche(), Qt::Key_PageDown);
    presser(vide.s->recherche(), Qt::Key_Return);
    EXPECT_FALSE(vide.ouverte());
    EXPECT_TRUE(vide.changements.isEmpty());

    Banc b({"Awa Diallo", "Bintou Koné"});
    soutien::prendre(b.s, 1, &b.hote);
    b.changements.clear();
    b.s->showPopup();
    soutien::taper(b.s->recherche(), QStringLiteral("zzz"));
    EXPECT_EQ(b.ligne_courante(), -1);
    EXPECT_EQ(b.s->liste()->height(), une_ligne);
    presser(b.s->recherche(), Qt::Key_Enter);
    EXPECT_FALSE(b.ouverte());
    EXPECT_EQ(b.s->currentIndex(), 1);
    EXPECT_TRUE(b.changements.isEmpty());
}

TEST(Selecteur, UneLettreSurLeChampOuvreLaListeFiltree) {
    Banc b({"Awa Diallo", "Bintou Koné", "Chaka Traoré"});
    // With Control or Alt held a letter is a command, not a search.
    presser(b.s, Qt::Key_K, QStringLiteral("k"), Qt::ControlModifier);
    presser(b.s, Qt::Key_K, QStringLiteral("k"), Qt::AltModifier);
    EXPECT_FALSE(b.ouverte());
    // A non-breaking space is not something typed into the search.
    presser(b.s, Qt::Key_unknown, QString(QChar(0x00A0)));
    EXPECT_FALSE(b.ouverte());

    presser(b.s, Qt::Key_B, QStringLiteral("B"), Qt::ShiftModifier);
    ASSERT_TRUE(b.ouverte());
    EXPECT_EQ(b.s->recherche()->text(), "B");
    EXPECT_EQ(b.s->recherche()->cursorPosition(), 1);
    EXPECT_FALSE(b.s->recherche()->hasSelectedText());
    EXPECT_EQ(b.gardees(), QStringList({"Bintou Koné"}));
    b.s->hidePopup();

    // Space opens it with every row; Down opens it too.
    presser(b.s, Qt::Key_Space, QStringLiteral(" "));
    EXPECT_TRUE(b.ouverte());
    EXPECT_EQ(b.gardees().size(), 3);
    b.s->hidePopup();
    presser(b.s, Qt::Key_Down);
    EXPECT_TRUE(b.ouverte());
    EXPECT_EQ(b.s->currentIndex(), 0);  // opened, not moved

    EXPECT_TRUE(selecteur::imprimable(QStringLiteral("é")));
    EXPECT_TRUE(selecteur::imprimable(QString::fromUtf8("🎓")));
    EXPECT_FALSE(selecteur::imprimable(QString()));
    EXPECT_FALSE(selecteur::imprimable(QStringLiteral("\t")));
    EXPECT_FALSE(selecteur::imprimable(QString(QChar(0x200B))));  // zero-width space, a format
    EXPECT_FALSE(selecteur::imprimable(QString(QChar(0xD800))));  // a lone surrogate
    EXPECT_FALSE(selecteur::imprimable(QString(QChar(0xE000))));  // private use
}

TEST(Selecteur, TailleEtPlaceDeLaListe) {
    Banc etroit(numerotees(30), 120);
    etroit.s->showPopup();
    EXPECT_EQ(etroit.s->fenetre()->width(), 260);
    const int rangee = etroit.s->liste()->sizeHintForRow(0);
    const int cadre = 2 * etroit.s->liste()->frameWidth() + 4;
    EXPECT_EQ(etroit.s->liste()->height(), 8 * rangee + cadre);
    soutien::taper(etroit.s->recherche(), QStringLiteral("ligne 1"));  // 01, 10 to 19, 21
    EXPECT_EQ(etroit.s->liste()->height(), 8 * rangee + cadre);
    soutien::taper(etroit.s->recherche(), QStringLiteral("ligne 0"));
    ASSERT_EQ(etroit.gardees().size(), 12);  // 00 to 09, 10, 20
    EXPECT_EQ(etroit.s->liste()->height(), 8 * rangee + cadre);
    soutien::taper(etroit.s->recherche(), QStringLiteral("ligne 01"));
    EXPECT_EQ(etroit.s->liste()->height(), 1 * rangee + cadre);
    // Below the field, left edges aligned, 2 pixels under it.
    EXPECT_EQ(etroit.s->fenetre()->pos(), etroit.s->mapToGlobal(QPoint(0, etroit.s->height() + 2)));

    Banc large(numerotees(3), 400);
    large.s->showPopup();
    EXPECT_EQ(large.s->fenetre()->width(), 400);
    EXPECT_EQ(large.s->liste()->height(), 3 * rangee + cadre);

    // Hiding the selector closes its list.
    large.hote.hide();
    EXPECT_FALSE(large.ouverte());
}

TEST(Selecteur, UnClicSurUneLignePrendLaLigne) {
    Banc b({"Awa Diallo", "Bintou Koné", "Chaka Traoré"});
    QList<bool> ouverte_au_changement;
    QObject::connect(b.s, &QComboBox::currentIndexChanged, [&] { ouverte_au_changement << b.ouverte(); });
    b.s->showPopup();
    soutien::taper(b.s->recherche(), QStringLiteral("tra"));
    soutien::cliquer_la_cellule(b.s->liste(), b.s->filtre()->index(0, 0));
    EXPECT_EQ(b.s->currentIndex(), 2);
    EXPECT_EQ(b.s->currentData().toString(), "chaka traoré");
    // The list is closed before the callers hear of the choice.
    EXPECT_EQ(ouverte_au_changement, QList<bool>{false});
}
