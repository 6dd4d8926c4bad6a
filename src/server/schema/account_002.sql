-- Account set, version 2: the server attaches with the role zn_app, which holds only what the
-- application needs, and password digests move where no client statement can read them.

create table zn_schema (
  version integer not null
);

-- ---------------------------------------------------------------- password digests

create table ygmm (
  id varchar(30) not null,
  mm varchar(64),
  constraint pk_ygmm primary key (id)
);

insert into ygmm (id, mm) select id, mm from ygzl where mm is not null;
update ygzl set mm = null where mm is not null;

SET TERM ^ ;

-- Clients keep writing the digest to ygzl.mm; it lands in ygmm and the column stays empty.
create trigger ygzl_mm for ygzl active before insert or update position 10 as
begin
  if (updating and new.id is distinct from old.id) then
    update ygmm set id = new.id where id = old.id;
  if (new.mm is not null) then
  begin
    update or insert into ygmm (id, mm) values (new.id, new.mm) matching (id);
    new.mm = null;
  end
end^

create trigger ygzl_mm_ad for ygzl active after delete position 10 as
begin
  delete from ygmm where id = old.id;
end^

-- The login check: every operator of that name with whether the digest matches, never the
-- digest itself. An empty stored digest is the empty password.
create procedure fun_dlyz (xm varchar(50), pass varchar(64))
returns (id type of column ygzl.id, qx type of column ygzl.qx, ok smallint)
as
declare variable stored varchar(64);
begin
  for select z.id, z.qx, m.mm from ygzl z left join ygmm m on m.id = z.id
      where z.kdl = 1 and z.ygxm = :xm
      into :id, :qx, :stored do
  begin
    if (coalesce(stored, '') = '') then
      stored = 'd41d8cd98f00b204e9800998ecf8427e';
    ok = 0;
    if (stored = pass and char_length(stored) = char_length(pass)) then
      ok = 1;
    suspend;
  end
end^

create or alter procedure fun_ygxxxq (zlid varchar(30), root varchar(100))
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
  qx type of column ygzl.qx,
  lbpath varchar(2000))
as
begin
  for select id, ygxm, xb, csrq, rqrq, sfzh, sjhm, dzyj, bz, lbbh, jm, kdl, qx
      from ygzl where id = :zlid
      into :id, :ygxm, :xb, :csrq, :rqrq, :sfzh, :sjhm, :dzyj, :bz, :lbbh, :jm, :kdl, :qx do
  begin
    select path from category_path('ygfl', :lbbh, :root) into :lbpath;
    suspend;
  end
end^

SET TERM ; ^

-- ---------------------------------------------------------------- the application's rights

create role zn_app;

grant select, insert, update, delete on spfl to role zn_app;
grant select, insert, update, delete on wldwfl to role zn_app;
grant select, insert, update, delete on ygfl to role zn_app;
grant select, insert, update, delete on spzl to role zn_app;
grant select, insert, update, delete on wldwzl to role zn_app;
grant select, insert, update, delete on ygzl to role zn_app;
grant select, insert, update, delete on shdzb to role zn_app;
grant select, insert, update, delete on shdcb to role zn_app;
grant select, insert, update, delete on xtsz to role zn_app;
grant select, insert, update, delete on bhgz to role zn_app;
grant select on shdzbst to role zn_app;
grant select on shdmxst to role zn_app;
grant execute on procedure fun_spxq to role zn_app;
grant execute on procedure fun_wldwxq to role zn_app;
grant execute on procedure fun_ygxxxq to role zn_app;
grant execute on procedure fun_dlyz to role zn_app;

grant execute on procedure category_path to procedure fun_spxq;
grant execute on procedure category_path to procedure fun_wldwxq;
grant execute on procedure category_path to procedure fun_ygxxxq;
grant select, insert, update, delete on ygmm to trigger ygzl_mm;
grant select, delete on ygmm to trigger ygzl_mm_ad;
grant select on ygmm to procedure fun_dlyz;
-- The triggers raise these on the caller's behalf.
grant usage on exception "CtrlMemberCanNotDelete" to role zn_app;
grant usage on exception ref_not_found to role zn_app;
grant usage on exception view_read_only to role zn_app;

-- Last, so that a database whose upgrade was cut short is not taken for upgraded.
insert into zn_schema (version) values (2);
