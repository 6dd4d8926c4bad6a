-- One account set (data.mdb); also the template that new account sets are copied from.
-- Texts are UTF8 (the database default); amounts, prices and quantities NUMERIC(18,4); flags
-- SMALLINT. Keys and category codes are texts the client makes from the clock.

-- ---------------------------------------------------------------- category trees

-- flbh_key is flbh with '' for the top level: a unique constraint treats NULLs as distinct,
-- and names must be unique among top-level categories too.
create table spfl (
  lbbh     varchar(30) not null,
  lbmc     varchar(10) not null,
  flbh     varchar(30),
  cc       integer default 0 not null,
  flbh_key varchar(30) default '' not null,
  constraint pk_spfl primary key (lbbh),
  constraint fk_spfl_flbh foreign key (flbh) references spfl (lbbh) on delete cascade,
  constraint uq_spfl_lbmc unique (flbh_key, lbmc)
);

create table wldwfl (
  lbbh     varchar(30) not null,
  lbmc     varchar(10) not null,
  flbh     varchar(30),
  cc       integer default 0 not null,
  flbh_key varchar(30) default '' not null,
  constraint pk_wldwfl primary key (lbbh),
  constraint fk_wldwfl_flbh foreign key (flbh) references wldwfl (lbbh) on delete cascade,
  constraint uq_wldwfl_lbmc unique (flbh_key, lbmc)
);

create table ygfl (
  lbbh     varchar(30) not null,
  lbmc     varchar(10) not null,
  flbh     varchar(30),
  cc       integer default 0 not null,
  flbh_key varchar(30) default '' not null,
  constraint pk_ygfl primary key (lbbh),
  constraint fk_ygfl_flbh foreign key (flbh) references ygfl (lbbh) on delete cascade,
  constraint uq_ygfl_lbmc unique (flbh_key, lbmc)
);

SET TERM ^ ;

create trigger spfl_biu for spfl active before insert or update position 0 as
begin
  new.flbh_key = coalesce(new.flbh, '');
end^

create trigger wldwfl_biu for wldwfl active before insert or update position 0 as
begin
  new.flbh_key = coalesce(new.flbh, '');
end^

create trigger ygfl_biu for ygfl active before insert or update position 0 as
begin
  new.flbh_key = coalesce(new.flbh, '');
end^

SET TERM ; ^

-- ---------------------------------------------------------------- basic data

-- Deleting a category deletes the records filed under it.
create table spzl (
  id   varchar(30) not null,
  spmc varchar(100),
  xhgg varchar(100),
  dw   varchar(20),
  dj   numeric(18,4),
  bz   varchar(500),
  lbbh varchar(30),
  jm   varchar(50),
  constraint pk_spzl primary key (id),
  constraint fk_spzl_spfl foreign key (lbbh) references spfl (lbbh) on delete cascade
);

create index ix_spzl_spmc on spzl (spmc);
create descending index ix_spzl_spmc_desc on spzl (spmc);

-- Documents refer to partners and employees by name, so names are unique.
create table wldwzl (
  id   varchar(30) not null,
  dwmc varchar(100),
  khh  varchar(100),
  zh   varchar(50),
  sh   varchar(50),
  lxr  varchar(50),
  lxdh varchar(50),
  cz   varchar(50),
  lxdz varchar(200),
  dzyx varchar(100),
  bz   varchar(500),
  lbbh varchar(30),
  jm   varchar(50),
  constraint pk_wldwzl primary key (id),
  constraint uq_wldwzl_dwmc unique (dwmc),
  constraint fk_wldwzl_wldwfl foreign key (lbbh) references wldwfl (lbbh) on delete cascade
);

create descending index ix_wldwzl_dwmc_desc on wldwzl (dwmc);

create table ygzl (
  id   varchar(30) not null,
  ygxm varchar(50),
  xb   varchar(10),
  csrq date,
  rqrq date,
  sfzh varchar(30),
  sjhm varchar(30),
  dzyj varchar(100),
  bz   varchar(500),
  lbbh varchar(30),
  jm   varchar(50),
  kdl  smallint default 0,
  mm   varchar(64),
  qx   varchar(200),
  constraint pk_ygzl primary key (id),
  constraint uq_ygzl_ygxm unique (ygxm),
  constraint fk_ygzl_ygfl foreign key (lbbh) references ygfl (lbbh) on delete cascade
);

create descending index ix_ygzl_ygxm_desc on ygzl (ygxm);

-- The name is quoted so that error texts carry it in this spelling.
create exception "CtrlMemberCanNotDelete" '此员工为操作员，不能被删除';

SET TERM ^ ;

-- Also stops a category delete that would take an operator with it.
create trigger ygzl_bd for ygzl active before delete position 0 as
begin
  if (old.kdl = 1) then
    exception "CtrlMemberCanNotDelete";
end^

SET TERM ; ^

-- ---------------------------------------------------------------- delivery notes

create table shdzb (
  lsh    varchar(30) not null,
  djbh   varchar(30),
  ddh    varchar(50),
  khmc   varchar(100),
  shr    varchar(50),
  shdh   varchar(50),
  shdz   varchar(200),
  jsr    varchar(50),
  cydw   varchar(100),
  cyr    varchar(50),
  cydh   varchar(50),
  ydhm   varchar(50),
  ysfy   numeric(18,4),
  djje   numeric(18,4),
  yisje  numeric(18,4),
  yhje   numeric(18,4),
  yinsje numeric(18,4),
  fphm   varchar(50),
  ywrq   date,
  lrsj   timestamp,
  czy    varchar(50),
  bz     varchar(500),
  yx     smallint,
  sh     varchar(50),
  shsj   timestamp,
  ysh    smallint,
  constraint pk_shdzb primary key (lsh),
  constraint uq_shdzb_djbh unique (djbh)
);

-- Every default sort of the lists needs its index, both ways where the user can flip it.
create descending index ix_shdzb_lsh_desc on shdzb (lsh);
create descending index ix_shdzb_djbh_desc on shdzb (djbh);
create index ix_shdzb_ywrq on shdzb (ywrq);
create descending index ix_shdzb_ywrq_desc on shdzb (ywrq);
create index ix_shdzb_khmc on shdzb (khmc);
create index ix_shdzb_jsr on shdzb (jsr);

create table shdcb (
  lsh  varchar(30) not null,
  xh   integer,
  spmc varchar(100),
  xhgg varchar(100),
  dw   varchar(20),
  dj   numeric(18,4),
  sl   numeric(18,4),
  je   numeric(18,4),
  bz   varchar(500),
  constraint fk_shdcb_shdzb foreign key (lsh) references shdzb (lsh) on delete cascade
);

create index ix_shdcb_lsh_xh on shdcb (lsh, xh);
create index ix_shdcb_spmc on shdcb (spmc);

-- Documents keep copies of partner and employee names: renaming or deleting a partner must
-- leave them alone, so these references are checked only when a name is set or changed, and
-- a note without carrier or handler is fine. The texts read like the engine's own.
create exception ref_not_found 'violation of FOREIGN KEY constraint @1 on table @2';

SET TERM ^ ;

create trigger shdzb_biu for shdzb active before insert or update position 0 as
begin
  new.lrsj = current_timestamp;
  new.yinsje = coalesce(new.djje, 0) - coalesce(new.yhje, 0);
  if (inserting) then
  begin
    new.yx = 1;
    new.ysh = 0;
    new.sh = null;
    new.shsj = null;
  end
end^

create trigger shdzb_biu_names for shdzb active before insert or update position 1 as
begin
  if (trim(coalesce(new.jsr, '')) <> '' and (inserting or new.jsr is distinct from old.jsr)
      and not exists (select 1 from ygzl where ygxm = new.jsr)) then
    exception ref_not_found using ('FK_SHDZB_JSR_YGZL', 'ygzl');
  if (trim(coalesce(new.khmc, '')) <> '' and (inserting or new.khmc is distinct from old.khmc)
      and not exists (select 1 from wldwzl where dwmc = new.khmc)) then
    exception ref_not_found using ('FK_SHDZB_KHMC_WLDWZL', 'wldwzl');
  if (trim(coalesce(new.cydw, '')) <> '' and (inserting or new.cydw is distinct from old.cydw)
      and not exists (select 1 from wldwzl where dwmc = new.cydw)) then
    exception ref_not_found using ('FK_SHDZB_CYDW_WLDWZL', 'wldwzl');
end^

SET TERM ; ^

-- A note is settled when nothing of what is receivable is outstanding.
-- The categories come from subqueries, not joins: a count over the view (every list page asks
-- for one) then never touches the partner and employee tables, and a page in key order reads
-- the key's index.
create view shdzbst as
select z.lsh, z.djbh, z.ddh, z.khmc, z.shr, z.shdh, z.shdz, z.jsr, z.cydw, z.cyr, z.cydh,
       z.ydhm, z.ysfy, z.djje, z.yisje, z.yhje, z.yinsje, z.fphm, z.ywrq, z.lrsj, z.czy, z.bz,
       z.yx, z.sh, z.shsj, z.ysh,
       (select w.lbbh from wldwzl w where w.dwmc = z.khmc) as wldwlbbh,
       (select y.lbbh from ygzl y where y.ygxm = z.jsr) as yglbbh,
       coalesce(z.yinsje, 0) - coalesce(z.yisje, 0) as ysye,
       cast(case when coalesce(z.yinsje, 0) - coalesce(z.yisje, 0) <= 0 then 1 else 0 end
            as smallint) as yjq
from shdzb z;

-- Without joins the view could be written through; documents change through their table only.
create exception view_read_only 'view is read only: change the table';

SET TERM ^ ;
create trigger shdzbst_read_only for shdzbst before insert or update or delete
as
begin
  exception view_read_only;
end^
SET TERM ; ^

-- Built on the tables rather than on shdzbst, so that a search by product can start from the
-- lines' index. Product names need not be unique: the category is that of the product with the
-- line's name, preferring the one whose model matches too.
create view shdmxst as
select z.lsh, z.djbh, z.ddh, z.khmc, z.jsr, z.ywrq, z.lrsj, z.czy, z.yx, z.sh, z.shsj, z.ysh,
       cast(case when coalesce(z.yinsje, 0) - coalesce(z.yisje, 0) <= 0 then 1 else 0 end
            as smallint) as yjq,
       c.xh, c.spmc, c.xhgg, c.dw, c.dj, c.sl, c.je, c.bz,
       (select w.lbbh from wldwzl w where w.dwmc = z.khmc) as wldwlbbh,
       (select y.lbbh from ygzl y where y.ygxm = z.jsr) as yglbbh,
       (select first 1 s.lbbh from spzl s
        where s.spmc = c.spmc
        order by case when coalesce(s.xhgg, '') = coalesce(c.xhgg, '') then 0 else 1 end, s.id)
         as splbbh
from shdcb c
join shdzb z on z.lsh = c.lsh;

-- ---------------------------------------------------------------- settings and rules

create table xtsz (
  djxsw    integer,
  slxsw    integer,
  jexsw    integer,
  gsm      varchar(100),
  gsdz     varchar(200),
  lxr      varchar(50),
  dh       varchar(50),
  cz       varchar(50),
  yb       varchar(20),
  wz       varchar(100),
  zdjxsp   smallint,
  zdjxyg   smallint,
  zdjxwldw smallint,
  yj       varchar(100)
);

create table bhgz (
  stm varchar(31) not null,
  gzm varchar(50),
  qz  varchar(6),
  bhw varchar(4),
  constraint pk_bhgz primary key (stm)
);

-- ---------------------------------------------------------------- record details

SET TERM ^ ;

-- The path of a category: root, then each ancestor's name down to the category, separated by
-- '\'. tbl is one of the category tables. The walk stops after 100 levels in case a hand-made
-- cycle exists.
create procedure category_path (tbl varchar(31), code varchar(30), root varchar(100))
returns (path varchar(2000))
as
declare variable name varchar(10);
declare variable parent varchar(30);
declare variable depth integer = 0;
begin
  path = '';
  while (code is not null and depth < 100) do
  begin
    name = null;
    parent = null;
    execute statement ('select lbmc, flbh from ' || tbl || ' where lbbh = ?') (code)
      into :name, :parent;
    if (name is null) then
      leave;
    path = '\' || name || path;
    code = parent;
    depth = depth + 1;
  end
  path = coalesce(root, '') || path;
  suspend;
end^

create procedure fun_spxq (zlid varchar(30), root varchar(100))
returns (
  id type of column spzl.id,
  spmc type of column spzl.spmc,
  xhgg type of column spzl.xhgg,
  dw type of column spzl.dw,
  dj type of column spzl.dj,
  bz type of column spzl.bz,
  lbbh type of column spzl.lbbh,
  jm type of column spzl.jm,
  lbpath varchar(2000))
as
begin
  for select id, spmc, xhgg, dw, dj, bz, lbbh, jm from spzl where id = :zlid
      into :id, :spmc, :xhgg, :dw, :dj, :bz, :lbbh, :jm do
  begin
    select path from category_path('spfl', :lbbh, :root) into :lbpath;
    suspend;
  end
end^

create procedure fun_wldwxq (zlid varchar(30), root varchar(100))
returns (
  id type of column wldwzl.id,
  dwmc type of column wldwzl.dwmc,
  khh type of column wldwzl.khh,
  zh type of column wldwzl.zh,
  sh type of column wldwzl.sh,
  lxr type of column wldwzl.lxr,
  lxdh type of column wldwzl.lxdh,
  cz type of column wldwzl.cz,
  lxdz type of column wldwzl.lxdz,
  dzyx type of column wldwzl.dzyx,
  bz type of column wldwzl.bz,
  lbbh type of column wldwzl.lbbh,
  jm type of column wldwzl.jm,
  lbpath varchar(2000))
as
begin
  for select id, dwmc, khh, zh, sh, lxr, lxdh, cz, lxdz, dzyx, bz, lbbh, jm
      from wldwzl where id = :zlid
      into :id, :dwmc, :khh, :zh, :sh, :lxr, :lxdh, :cz, :lxdz, :dzyx, :bz, :lbbh, :jm do
  begin
    select path from category_path('wldwfl', :lbbh, :root) into :lbpath;
    suspend;
  end
end^

create procedure fun_ygxxxq (zlid varchar(30), root varchar(100))
returns (
  id type of column ygzl.id,
  ygxm type of column ygzl.ygxm,
  xb type of column ygzl.xb,
  csrq type of column ygzl.csrq,
  rqrq type of column ygzl.rqrq,
  sfzh type of column ygzl.sfzh,
  sjhm type of column ygzl.sjhm,
  dzyj type of column ygzl.dzyj,
  bz type of column ygzl.bz,
  lbbh type of column ygzl.lbbh,
  jm type of column ygzl.jm,
  kdl type of column ygzl.kdl,
  mm type of column ygzl.mm,
  qx type of column ygzl.qx,
  lbpath varchar(2000))
as
begin
  for select id, ygxm, xb, csrq, rqrq, sfzh, sjhm, dzyj, bz, lbbh, jm, kdl, mm, qx
      from ygzl where id = :zlid
      into :id, :ygxm, :xb, :csrq, :rqrq, :sfzh, :sjhm, :dzyj, :bz, :lbbh, :jm, :kdl, :mm, :qx do
  begin
    select path from category_path('ygfl', :lbbh, :root) into :lbpath;
    suspend;
  end
end^

SET TERM ; ^

-- ---------------------------------------------------------------- initial rows

-- One system category per tree; codes below any the clock can make.
insert into spfl (lbbh, lbmc, flbh, cc) values ('00000000000000000', '商品', null, 0);
insert into wldwfl (lbbh, lbmc, flbh, cc) values ('00000000000000000', '往来单位', null, 0);
insert into ygfl (lbbh, lbmc, flbh, cc) values ('00000000000000000', '员工', null, 0);

insert into xtsz (djxsw, slxsw, jexsw, zdjxsp, zdjxyg, zdjxwldw) values (2, 2, 2, 0, 0, 0);

insert into bhgz (stm, gzm, qz, bhw) values ('shdzbst', '送货单', 'No.', '4223');
