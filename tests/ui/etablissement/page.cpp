// CTest label: relances
// The reminder page on its own: the two options and which is chosen, the families counted once
// in first-seen order, the required message, Enter in the message editor, the trimmed message.
// The page is shown, its options and buttons clicked, its message typed.
#include "soutien/clavier_souris.h"
#include "soutien/gestes_bureau.h"
#include "ui/etablissement/relance.h"
#include "ui/kit/widgets.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using ui::relance::Famille;
using ui::relance::Relance;

struct Emis {
    QList<std::pair<QStringList, QString>> envois;
    void suivre(Relance& page) {
        QObject::connect(&page, &Relance::envoyer, &page, [this](const QStringList& i, const QString& m) {
            envois.append({i, m});
        });
    }
};

// A page shown as its own window, as the screen that opens it shows it; done, it deletes itself.
struct Montree {
    QPointer<Relance> p;
    Montree(QList<Famille> choisie, QList<Famille> toutes) : p(new Relance(std::move(choisie), std::move(toutes))) {
        soutien::montrer(*p);
    }
    ~Montree() { delete p.data(); }
    Montree(const Montree&) = delete;
    Montree& operator=(const Montree&) = delete;
    Relance* operator->() const { return p.data(); }
    Relance& operator*() const { return *p; }
    // Whether it is done with (or already gone).
    bool finie() const { return !p || p->est_finie(); }
};

// The message typed over: its text selected and deleted, then typed key by key (Return for a
// line break, Tab for a tab).
void taper_le_message(Montree& page, const QString& texte) {
    soutien::cliquer(page->message);
    QTest::keyClick(page->message, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(page->message, Qt::Key_Delete);
    for (const QChar c : texte) {
        if (c == u'\n')
            QTest::keyClick(page->message, Qt::Key_Return);
        else if (c == u'\t')
            QTest::keyClick(page->message, Qt::Key_Tab);
        else
            soutien::frapper(page->message, QString(c));
    }
}

const QList<Famille> SEPT = {{"i1", "Awa"},   {"i2", "Binta"}, {"i1", "Awa"},   {"i3", "Cheikh"},
                             {"i2", "Binta"}, {"i4", "Dado"},  {"i3", "Cheikh"}};

TEST(PageRelance, les_options_suivent_la_ligne_choisie_et_comptent_chaque_famille_une_fois) {
    {
        Montree page({}, SEPT);
        EXPECT_EQ(page->titre->text(), QStringLiteral("Relancer les familles"));
        EXPECT_EQ(page->option_choisie->text(), QStringLiteral("La ligne choisie"));
        EXPECT_FALSE(page->option_choisie->isEnabled());
        EXPECT_TRUE(page->option_toutes->isChecked());
        EXPECT_EQ(page->option_toutes->text(), QStringLiteral("Toutes les familles affichées (4)"));
        EXPECT_EQ(page->inscriptions(), (QStringList{"i1", "i2", "i3", "i4"}));
        EXPECT_EQ(page->message->toPlainText(), ui::relance::MESSAGE);
        Emis emis;
        emis.suivre(*page);
        soutien::cliquer(page->bouton_envoyer);
        ASSERT_EQ(emis.envois.size(), 1);
        EXPECT_EQ(emis.envois[0].first, (QStringList{"i1", "i2", "i3", "i4"}));
        EXPECT_EQ(emis.envois[0].second, ui::relance::MESSAGE);
        EXPECT_TRUE(page.finie());
    }
    {
        Montree page({{"i3", "Cheikh"}}, SEPT);
        EXPECT_EQ(page->option_choisie->text(), QStringLiteral("La ligne choisie : Cheikh"));
        EXPECT_TRUE(page->option_choisie->isEnabled());
        EXPECT_TRUE(page->option_choisie->isChecked());
        EXPECT_FALSE(page->option_toutes->isChecked());
        EXPECT_EQ(page->inscriptions(), QStringList{"i3"});
        soutien::cocher(page->option_toutes);
        EXPECT_TRUE(page->option_toutes->isChecked());
        EXPECT_FALSE(page->option_choisie->isChecked());
        EXPECT_EQ(page->inscriptions(), (QStringList{"i1", "i2", "i3", "i4"}));
    }
}

TEST(PageRelance, le_message_est_requis_rogne_et_entree_y_ajoute_une_ligne) {
    const struct {
        QString saisi;
        std::optional<QString> envoye;  // none: refused, the page stays
    } cas[] = {
        {QStringLiteral("   \n\t \n"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("  Bonjour,\n\nmerci de passer.  \n"), QStringLiteral("Bonjour,\n\nmerci de passer.")},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.saisi.toStdString());
        Montree page({{"i1", "Awa"}}, {{"i1", "Awa"}});
        Emis emis;
        emis.suivre(*page);
        taper_le_message(page, c.saisi);
        ASSERT_EQ(page->message->toPlainText(), c.saisi);
        soutien::cliquer(page->bouton_envoyer);
        if (!c.envoye) {
            EXPECT_TRUE(emis.envois.isEmpty());
            EXPECT_FALSE(page.finie());
            EXPECT_EQ(page->bandeau->texte(), QStringLiteral("Le message est requis."));
            EXPECT_EQ(page->bandeau->ton, QStringLiteral("erreur"));
        } else {
            ASSERT_EQ(emis.envois.size(), 1);
            EXPECT_EQ(emis.envois[0].second, *c.envoye);
            EXPECT_EQ(emis.envois[0].first, QStringList{"i1"});
        }
    }

    // Enter in the editor is a new line; elsewhere on the page it sends.
    Montree page({}, {{"i1", "Awa"}});
    Emis emis;
    emis.suivre(*page);
    soutien::cliquer(page->message);
    QTest::keyClick(page->message, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(page->message, Qt::Key_Return);
    EXPECT_EQ(page->message->toPlainText(), ui::relance::MESSAGE + QLatin1Char('\n'));
    EXPECT_TRUE(emis.envois.isEmpty());
    EXPECT_FALSE(page.finie());
    page->message->clearFocus();
    QKeyEvent sur_la_page(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(page.p.data(), &sur_la_page);
    ASSERT_EQ(emis.envois.size(), 1);
    EXPECT_EQ(emis.envois[0].second, ui::relance::MESSAGE);

    // "Annuler" sends nothing.
    Montree annulee({}, {{"i1", "Awa"}});
    Emis rien;
    rien.suivre(*annulee);
    soutien::cliquer(annulee->bouton_annuler);
    EXPECT_TRUE(annulee.finie());
    EXPECT_TRUE(rien.envois.isEmpty());
}

}  // namespace
