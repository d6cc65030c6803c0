<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>Notices</name>
    <message>
        <source>Velmora does not know where to keep your settings and texts: neither HOME nor XDG_DATA_HOME is set.

Start Velmora from your desktop session, or set HOME to your home folder.</source>
        <translation>Велмора не знает, где хранить ваши настройки и тексты: не заданы ни HOME, ни XDG_DATA_HOME.

Запустите Велмору из своего рабочего стола или задайте в HOME свою домашнюю папку.</translation>
    </message>
    <message>
        <source>Velmora cannot make its folder for your settings and texts: %1 is a link to %2, which does not exist.

Make the folder the link leads to, or remove the link, then start Velmora again.</source>
        <translation>Велмора не может создать папку для ваших настроек и текстов: %1 — ссылка на %2, которого нет.

Создайте папку, на которую ведёт ссылка, или удалите ссылку, затем запустите Велмору снова.</translation>
    </message>
    <message>
        <source>Velmora cannot make its folder for your settings and texts: %1 is a file, not a folder.

Rename or remove that file, then start Velmora again.</source>
        <translation>Велмора не может создать папку для ваших настроек и текстов: %1 — файл, а не папка.

Переименуйте или удалите этот файл, затем запустите Велмору снова.</translation>
    </message>
    <message>
        <source>Velmora cannot make its folder %1 for your settings and texts: you may not write in %2.

Make your home folder writable for you, or set XDG_DATA_HOME to a folder you may write in, then start Velmora again.</source>
        <translation>Велмора не может создать папку %1 для ваших настроек и текстов: у вас нет права записи в %2.

Сделайте свою домашнюю папку доступной для записи или задайте в XDG_DATA_HOME папку, в которую вы можете писать, затем запустите Велмору снова.</translation>
    </message>
    <message>
        <source>Velmora could not copy the program or its sample texts into %1.

The disc may be full: free some room, then start Velmora again.</source>
        <translation>Велмора не смогла скопировать программу или примеры текстов в %1.

Возможно, диск заполнен: освободите место, затем запустите Велмору снова.</translation>
    </message>
    <message>
        <source>Velmora cannot run from %1: the file system of your home does not let programs run, and there is no other folder of yours to run it from (XDG_RUNTIME_DIR is not set or not usable).

Start Velmora from a desktop session, which provides XDG_RUNTIME_DIR, or ask your administrator to let programs run from your home.</source>
        <translation>Велмора не может запуститься из %1: файловая система вашей домашней папки не позволяет запускать программы, а другой вашей папки, откуда её можно запустить, нет (XDG_RUNTIME_DIR не задан или непригоден).

Запустите Велмору из сеанса рабочего стола, который задаёт XDG_RUNTIME_DIR, или попросите администратора разрешить запуск программ из вашей домашней папки.</translation>
    </message>
    <message>
        <source>This copy of Velmora in %1 belongs to an installed Velmora that is no longer there: its pictures, %2, are gone.

Install the velmora package again and start Velmora from the menu; or, to be rid of it, remove the folder (your settings are in Config.ini and your texts in To_read there).</source>
        <translation>Эта копия Велморы в %1 принадлежит установленной Велморе, которой больше нет: её картинок, %2, не стало.

Установите пакет velmora снова и запускайте Велмору из меню; или, чтобы избавиться от копии, удалите эту папку (ваши настройки — в её Config.ini, ваши тексты — в To_read).</translation>
    </message>
</context>
</TS>
